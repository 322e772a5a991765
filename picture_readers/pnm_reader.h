#pragma once
// Binary PGM and PPM files (P5, P6): every maximum value from 1 to 65535,
// scaled to 16 bits, and a file cut short refused.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PnmHeader {
    int width = 0;
    int height = 0;
    int channels = 0;          // 1 for PGM, 3 for PPM
    int maxValue = 0;          // 1 to 65535; above 255 a sample takes two bytes
    std::size_t dataOffset = 0;
};

// Reads the header; on failure answers false with `reason` saying why.
bool readPnmHeader(const std::vector<unsigned char>& bytes, PnmHeader& header, std::string& reason);

// The samples, top row first, scaled so that the maximum is 65535; on failure
// answers false with `reason` saying why.
bool readPnmSamples(const std::vector<unsigned char>& bytes, const PnmHeader& header,
                    std::vector<uint16_t>& samples, std::string& reason);
