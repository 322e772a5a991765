# What the program, its tests, the scripts, the page and the packages all
# know about it, each written here once. The top CMakeLists.txt reads this file before
# project() and writes the facts out for every other reader in the build
# folder (cmake/facts_files.cmake): bumpmap_facts.h for C++, facts.sh for the
# scripts (tools/lib.sh's read_facts), facts.json for the page's tests; the
# packages and the page's HTML (web/page.cmake) take them as CMake variables.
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
# The two pictures the program reads at start, by their names in Data/ (of
# the folder it is started in): the colour picture and the normal map.
# make_data writes them, the packages ship them, the page downloads them.
bumpmap_fact(BUMPMAP_COLOUR_PICTURE white.bmp)
bumpmap_fact(BUMPMAP_NORMAL_MAP normal3.bmp)
# The light, a point in the eye's coordinates (x;y;z): two units left of the
# eye and two in front of it, between viewer and cube. It stays fixed to the
# viewer while the cube turns; the page's explorer starts from it and puts
# it back there.
bumpmap_fact(BUMPMAP_LIGHT_POSITION "-2;0;-2")
# The page's light sliders: how far each reaches from the eye's axis, either
# way, and its step.
bumpmap_fact(BUMPMAP_LIGHT_REACH 6)
bumpmap_fact(BUMPMAP_LIGHT_STEP 0.1)
# Past this many degrees (a whole number of turns) the cube's angle is
# brought back by whole turns (scene/frame.cpp says why); the page takes an
# angle below it in its address as one of the program's own.
bumpmap_fact(BUMPMAP_ANGLE_WRAP 3600)
# The stages of the page's explorer, in the order its controls list them
# and the program's side numbers them, the program's own frame first. One
# line each, four fields joined by "|": the word that names it in the page's
# address, the frame drawn (an enumerator of StageFrame, scene/stage_frame.h),
# the label of its control, and what the page says it shows.
bumpmap_fact(BUMPMAP_PAGE_STAGES [[
final|final|The complete frame|The complete frame: unit 2 multiplies the DOT3 term by the colour picture. With the plain white picture this is N · L itself, brightest where a normal points at the light.
normal|normalMap|Unit 0 alone: the normal map|Unit 0 alone: the normal map on the faces, tangent-space normals stored biased (red along T, green along B, blue along N). Flat tile tops are the pale blue of a normal straight along N.
light|lightVectors|Unit 1 alone: the light direction|Unit 1 alone: its sample of the normalization cube map at the interpolated light vector, the unit direction to the light at each pixel in the face’s frame (red T, green B, blue N).
dot3|dot3|Units 0 and 1: N · L|Units 0 and 1: the DOT3 combiner forms 4 · ((light − ½) · (normal − ½)), N · L clamped to [0, 1]: the diffuse term before the colour picture.
]])
