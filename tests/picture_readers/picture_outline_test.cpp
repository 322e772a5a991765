// The web page's look at a PNG or JPEG before the browser decodes it, held to
// make_data's reading of the very same bytes through libpng and libjpeg:
// whatever make_data refuses for its size or for ending short, the page
// refuses in the same words, and whatever make_data reads the page lets
// through. And the sides that every format's header gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture_readers/picture_outline.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::string makeData = MAKE_DATA_EXE;

void shell(const std::string& dir, const std::string& command) {
    const ChildResult r = runChild({"/bin/sh", "-c", command}, "", dir);
    ASSERT_EQ(r.exitStatus, 0) << command << ": " << r.err;
}

void putBig(std::string& file, std::size_t at, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) file[at + std::size_t(i)] = char(value & 0xff);
}

// Each file whole and cut in its header, in its pixels, and in its last
// chunk or marker; and files whose headers give sides the program does not
// load. A cut exactly between two pixel chunks of a PNG is left out: libpng
// finds its pixels short, the page (which inflates nothing) takes them as
// whole.
TEST(BrowserMayDecode, RefusesWhatMakeDataRefusesInItsWords) {
    const ScratchDir scratch;
    shell(scratch.path(), "convert -size 37x23 -seed 4 plasma:fractal plasma.png && "
                          "convert plasma.png -colorspace gray -define png:exclude-chunks=all grey.png && "
                          "convert plasma.png -quality 90 baseline.jpg && "
                          "convert plasma.png -interlace JPEG progressive.jpg && "
                          "convert -size 96x96 -seed 5 plasma:fractal big.png");
    // make_data's own 16-bit PNG, whose pixels libpng writes in 8 KiB chunks.
    const ChildResult made = runChild({makeData, "--height-map", scratch / "big.png", scratch / "chunked.png"}, "");
    ASSERT_EQ(made.exitStatus, 0) << made.err;

    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases;
    for (const char* name : {"plasma.png", "grey.png", "chunked.png", "baseline.jpg", "progressive.jpg"}) {
        const std::string file = readFile(scratch / name);
        ASSERT_GT(file.size(), 100u) << name;
        for (std::size_t cut : {std::size_t(20), file.size() / 2, file.size() - 12, file.size() - 4,
                                file.size() - 1, file.size()})
            cases.push_back({std::string(name) + " cut to " + std::to_string(cut), file.substr(0, cut)});
    }
    std::string png = readFile(scratch / "plasma.png"), jpeg = readFile(scratch / "baseline.jpg");
    putBig(png, 16, 16384, 4);
    putBig(png, 20, 16384, 4);
    cases.push_back({"16384 x 16384 PNG", png});
    putBig(png, 16, 0, 4);
    cases.push_back({"0 wide PNG", png});
    const std::size_t frame = jpeg.find("\xff\xc0");
    ASSERT_NE(frame, std::string::npos);
    putBig(jpeg, frame + 7, 20000, 2);
    cases.push_back({"20000 wide JPEG", jpeg});

    const std::string in = scratch / "in", out = scratch / "out.bmp";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(in, c.bytes));
        const ChildResult r = runChild({makeData, "--height-map", in, out}, "");
        std::string reason;
        const bool may = browserMayDecode(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(),
                                          reason);
        if (r.exitStatus == 0) {
            EXPECT_TRUE(may) << reason;
        } else {
            EXPECT_FALSE(may);
            EXPECT_EQ("make_data: " + in + ": " + reason + "\n", r.err);
        }
    }
}

TEST(PictureOutline, GivesTheSidesThatEachHeaderStates) {
    const ScratchDir scratch;
    shell(scratch.path(), "convert -size 37x23 -seed 4 plasma:fractal -depth 8 plasma.png && "
                          "convert plasma.png -depth 16 -define png:bit-depth=16 deep.png && "
                          "convert plasma.png -interlace JPEG progressive.jpg && "
                          "convert plasma.png BMP3:windows.bmp && convert plasma.png BMP2:os2.bmp && "
                          "convert plasma.png -depth 16 grey.pgm && "
                          "printf 'P6\\n# made by hand\\n37 23\\n255\\n' > commented.ppm && "
                          "echo not a picture > words.png");
    std::string topDown = readFile(scratch / "windows.bmp");
    const char minus23[] = {'\xe9', '\xff', '\xff', '\xff'};  // the height, little-endian: stored top row first
    topDown.replace(22, 4, minus23, 4);
    const struct {
        std::string name, bytes;
        PictureFormat format;
        bool sidesKnown, sixteenBits;
    } cases[] = {
        {"plasma.png", readFile(scratch / "plasma.png"), PictureFormat::png, true, false},
        {"deep.png", readFile(scratch / "deep.png"), PictureFormat::png, true, true},
        {"progressive.jpg", readFile(scratch / "progressive.jpg"), PictureFormat::jpeg, true, false},
        {"windows.bmp", readFile(scratch / "windows.bmp"), PictureFormat::bmp, true, false},
        {"top-down.bmp", topDown, PictureFormat::bmp, true, false},
        {"os2.bmp", readFile(scratch / "os2.bmp"), PictureFormat::bmp, true, false},
        {"grey.pgm", readFile(scratch / "grey.pgm"), PictureFormat::pnm, true, false},
        {"commented.ppm", readFile(scratch / "commented.ppm"), PictureFormat::pnm, true, false},
        {"plasma.png cut to 20", readFile(scratch / "plasma.png").substr(0, 20), PictureFormat::png, false, false},
        {"words.png", readFile(scratch / "words.png"), PictureFormat::unread, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureOutline outline =
            pictureOutline(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(outline.format, c.format);
        EXPECT_EQ(outline.sidesKnown, c.sidesKnown);
        EXPECT_EQ(outline.width, c.sidesKnown ? 37 : 0);
        EXPECT_EQ(outline.height, c.sidesKnown ? 23 : 0);
        EXPECT_EQ(outline.sixteenBits, c.sixteenBits);
    }
}

// An orientation (Exif's tag 0x112, 6: turned a quarter), as a JPEG's APP1
// segment and as a PNG's eXIf chunk, put into files that had none: taken out
// again, the files are as they were; the rest of each file is never touched.
TEST(WithoutOrientation, TakesOutExactlyTheOrientation) {
    const ScratchDir scratch;
    shell(scratch.path(), "convert -size 37x23 -seed 4 plasma:fractal -depth 8 -define png:exclude-chunks=all p.png && "
                          "convert p.png -quality 90 p.jpg && convert p.png BMP3:p.bmp");
    const std::string tiff("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    std::string exif = "\xff\xe1??Exif" + std::string(2, '\0') + tiff;
    putBig(exif, 2, uint32_t(exif.size() - 2), 2);
    std::string exifChunk = "????eXIf" + tiff + "????";  // the CRC is not looked at
    putBig(exifChunk, 0, uint32_t(tiff.size()), 4);
    const std::string png = readFile(scratch / "p.png"), jpeg = readFile(scratch / "p.jpg");
    const std::string bmp = readFile(scratch / "p.bmp");
    const struct {
        const char* name;
        std::string turned, plain;
    } cases[] = {
        {"JPEG", jpeg.substr(0, 2) + exif + jpeg.substr(2), jpeg},
        {"JPEG, after its JFIF segment", jpeg.substr(0, 20) + exif + jpeg.substr(20), jpeg},
        {"PNG", png.substr(0, 33) + exifChunk + png.substr(33), png},
        {"PNG without", png, png},
        {"JPEG without", jpeg, jpeg},
        {"BMP", bmp, bmp},
        {"JPEG cut inside its Exif segment", jpeg.substr(0, 2) + exif.substr(0, 12), jpeg.substr(0, 2) + exif.substr(0, 12)},
    };
    ASSERT_EQ(jpeg.substr(2, 2), "\xff\xe0");  // JFIF's APP0, 16 bytes with its marker
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> out =
            withoutOrientation(reinterpret_cast<const unsigned char*>(c.turned.data()), c.turned.size());
        EXPECT_EQ(std::string(out.begin(), out.end()), c.plain);
    }
}

}  // namespace
