# What is installed, and where: the one description both packages are made
# from. The Debian package installs it through debhelper's CMake steps
# (debian/rules); the Windows zip holds what cmake --install puts in one
# folder (tools/package.sh makes both).
#
# The program reads Data/ from its working directory. On Linux the pictures
# go to a data folder, PREFIX/share/bumpmap, the program itself to
# PREFIX/lib/bumpmap, and the command PREFIX/bin/bumpmap is a launcher that
# starts it in the folder it is started from when that has Data/, otherwise
# in the data folder. It finds both from its own place, so a prefix given
# only at install time (cmake --install --prefix) works as well. On Windows
# everything lies in one folder that is started from itself.
include(GNUInstallDirs)

if(NOT WIN32)
  set(bumpmap_data_dir ${CMAKE_INSTALL_FULL_DATADIR}/bumpmap)
  set(bumpmap_program_dir lib/bumpmap)
  set(bumpmap_program ${CMAKE_INSTALL_PREFIX}/${bumpmap_program_dir}/bumpmap)
  install(TARGETS bumpmap RUNTIME DESTINATION ${bumpmap_program_dir})
  file(RELATIVE_PATH bumpmap_launcher_to_data ${CMAKE_INSTALL_FULL_BINDIR} ${bumpmap_data_dir})
  file(RELATIVE_PATH bumpmap_launcher_to_program ${CMAKE_INSTALL_FULL_BINDIR} ${bumpmap_program})
  configure_file(packaging/bumpmap-launcher.sh.in launcher/bumpmap @ONLY)
  install(PROGRAMS ${PROJECT_BINARY_DIR}/launcher/bumpmap DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES Data/${BUMPMAP_COLOUR_PICTURE} Data/${BUMPMAP_NORMAL_MAP}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bumpmap/Data)
  # The manual page and the desktop entry name the folders of this prefix;
  # the manual page also the window and the line (cmake/facts.cmake).
  configure_file(packaging/bumpmap.1.in bumpmap.1 @ONLY)
  configure_file(packaging/bumpmap.desktop.in bumpmap.desktop @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/bumpmap.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/bumpmap.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size IN LISTS BUMPMAP_ICON_SIZES)
    install(FILES packaging/icons/bumpmap-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME bumpmap.png)
  endforeach()
  return()
endif()

# Windows: text files with CR LF line ends, as Notepad shows them.
function(bumpmap_windows_text source destination)
  file(READ "${source}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${PROJECT_BINARY_DIR}/package-text/${destination}" "${text}")
endfunction()

install(TARGETS bumpmap RUNTIME DESTINATION .)
# freeglut's DLL, as the build copies it beside the program.
install(FILES $<TARGET_RUNTIME_DLLS:bumpmap> DESTINATION .)
install(FILES Data/${BUMPMAP_COLOUR_PICTURE} Data/${BUMPMAP_NORMAL_MAP} DESTINATION Data)

file(READ packaging/windows/README.txt.in readme)
string(CONFIGURE "${readme}" readme @ONLY)
file(WRITE ${PROJECT_BINARY_DIR}/package-text/README.in "${readme}")
bumpmap_windows_text(${PROJECT_BINARY_DIR}/package-text/README.in README.txt)
bumpmap_windows_text(LICENSE LICENSE.txt)

# The licences of what the zip ships or links in: freeglut's DLL, and the
# MinGW-w64 runtime, winpthreads and GCC's runtime libraries that are linked
# into the program statically. freeglut's text is the COPYING of the source
# the linked freeglut was built from, which tools/windows.sh installs into
# that freeglut's own prefix (share/doc/freeglut/), unless
# BUMPMAP_FREEGLUT_LICENSE names another; the others come from the cross
# compiler's Debian packages. A build without them still builds; the zip's
# check names what is missing.
set(bumpmap_freeglut_license "${BUMPMAP_FREEGLUT_LICENSE}")
if(NOT bumpmap_freeglut_license AND FreeGLUT_DIR)
  # The package's files lie in PREFIX/lib/cmake/FreeGLUT.
  get_filename_component(bumpmap_freeglut_prefix "${FreeGLUT_DIR}/../../.." ABSOLUTE)
  set(bumpmap_freeglut_license "${bumpmap_freeglut_prefix}/share/doc/freeglut/COPYING")
endif()
set(bumpmap_licenses
  freeglut "${bumpmap_freeglut_license}"
  mingw-w64 /usr/share/doc/mingw-w64-x86-64-dev/copyright
  gcc-runtime /usr/share/doc/g++-mingw-w64-x86-64-posix/copyright)
set(bumpmap_text_files README.txt LICENSE.txt)
while(bumpmap_licenses)
  list(POP_FRONT bumpmap_licenses name source)
  if(source AND EXISTS "${source}")
    bumpmap_windows_text("${source}" licenses/${name}.txt)
    list(APPEND bumpmap_text_files licenses/${name}.txt)
  else()
    message(STATUS "No licence text for ${name} (${source}): the Windows zip will lack licenses/${name}.txt")
  endif()
endwhile()
foreach(file ${bumpmap_text_files})
  get_filename_component(folder ${file} DIRECTORY)
  if(NOT folder)
    set(folder .)  # the zip's top folder
  endif()
  install(FILES ${PROJECT_BINARY_DIR}/package-text/${file} DESTINATION ${folder})
endforeach()
