# Cross-builds Windows x86-64 programs with Debian's MinGW-w64.
#
# The POSIX thread model: GoogleTest and the tests use std::thread and
# std::mutex, which the win32 model of GCC 12 lacks. Its runtime (libgcc,
# libstdc++, winpthread) is linked into every program statically, so that a
# program needs no DLL but Windows' own and the ones shipped beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The runtime linked in statically (above), and no time stamp in a program
# or DLL: by default the linker writes the time of the link into the PE
# header, and its checksum with it. So the same sources link to the same
# bytes, and the Windows zip is the same from every build.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")

# Libraries and headers come from the MinGW sysroot and from the roots the
# build adds (CMAKE_FIND_ROOT_PATH in the cache: the Windows builds of
# freeglut and GoogleTest); programs from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and generated steps run the programs they build under Wine.
find_program(BUMPMAP_WINE wine)
if(BUMPMAP_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BUMPMAP_WINE})
endif()
