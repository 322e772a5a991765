#pragma once
// What stb_image's fresh memory blocks hold before it writes to them.
//
// stb_image 2.27 leaves the pixels of a cut-short TGA or HDR file unwritten
// instead of failing (PNM files, which it treats so too, are read by
// pnm_reader.cpp). Decoding a file twice, once into blocks
// filled with 0x00 and once with 0xFF, shows any byte the file did not supply.
void setStbImageFill(unsigned char byte);
