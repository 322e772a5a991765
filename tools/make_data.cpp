// The generator's command line: `make_data [DIR]` writes the two pictures the
// program ships, DIR/white.bmp and DIR/normal3.bmp (DIR defaults to Data), as
// 24-bit BMP files with a 40-byte info header, bottom row first.
#include <cstdio>

#include "shipped_pictures.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: make_data [OUTPUT_DIR]   (default: Data)\n");
        return 2;
    }
    return writeShippedPictures(argc == 2 ? argv[1] : "Data");
}
