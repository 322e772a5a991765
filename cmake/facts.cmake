# What the program, its tests, the scripts and the packages all know about
# it, each written here once. The top CMakeLists.txt reads this file before
# project() and writes the facts out for every other reader in the build
# folder (cmake/facts_files.cmake): bumpmap_facts.h for C++, facts.sh for the
# scripts (tools/lib.sh's read_facts), facts.json for the page's tests; the
# packages take them as CMake variables.
#
# A -D on the cmake command line overrides a fact for that build folder,
# which is how the test that a changed fact reaches every reader works
# (tests/cmake/facts_test.cmake). debian/changelog keeps the version of its
# own, as Debian's tools read it there; that test and tools/package.sh check
# that its last entry is this version.
macro(bumpmap_fact name value)
  if(NOT DEFINED ${name})
    set(${name} "${value}")
  endif()
  list(APPEND BUMPMAP_FACTS ${name})
endmacro()
set(BUMPMAP_FACTS "")

bumpmap_fact(BUMPMAP_VERSION 1.0.0)
# The window as its users, and the scripts that find it on the screen, know
# it: its title, its top left corner on the screen, its size.
bumpmap_fact(BUMPMAP_WINDOW_TITLE "Velmo's Per-Pixel Bumpmapping Tutorial")
bumpmap_fact(BUMPMAP_WINDOW_X 100)
bumpmap_fact(BUMPMAP_WINDOW_Y 100)
bumpmap_fact(BUMPMAP_WINDOW_WIDTH 800)
bumpmap_fact(BUMPMAP_WINDOW_HEIGHT 600)
# The line a successful start-up writes, without its line end. Written here
# in UTF-8; the program writes it in ISO 8859-1 (each "ø" the one byte 0xF8),
# so it may hold only characters that ISO 8859-1 has.
bumpmap_fact(BUMPMAP_CONFIRMATION_LINE "Testing: Alle nødvendige extensions støttet")
# The sizes of the program's icon, square, as the packages ship them in the
# hicolor theme (packaging/icons/bumpmap-SIZE.png, made by the stage-picture
# tool).
bumpmap_fact(BUMPMAP_ICON_SIZES "48;256")
