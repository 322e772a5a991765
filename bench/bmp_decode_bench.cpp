// BMP decoding from memory: our decoder against stb_image and against a plain
// copy of the output's size, on 24-bit and 8-bit (palette) images of three
// sizes. Every case reports bytes of decoded output per second, so the ratios
// printed at the end are the throughput ratios of this one run.
#include <benchmark/benchmark.h>
#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bmp/bmp_decoder.h"
#include "tests/support/bmp_builder.h"

namespace {

// Deterministic noise, so that no decoder gains from uniform content.
uint32_t nextNoise(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// A square picture of noise, uncompressed and bottom row first; at 8 bits
// with a full 256-entry colour table of noise.
std::vector<unsigned char> makeBmp(int side, int bitsPerPixel) {
    BmpFields fields;
    fields.width = side;
    fields.height = side;
    fields.bitCount = static_cast<uint16_t>(bitsPerPixel);
    uint32_t noise = 0x9e3779b9u ^ (side * 31u + bitsPerPixel);
    if (bitsPerPixel == 8) {
        fields.colourCount = 256;
        for (int i = 0; i < 256; ++i) fields.palette.push_back(nextNoise(noise) & 0xffffff);
    }
    const uint32_t dataBytes = side * bitsPerPixel / 8;
    const uint32_t rowBytes = (dataBytes + 3u) & ~3u;
    fields.imageSize = rowBytes * side;
    fields.pixels.reserve(fields.imageSize);
    for (int row = 0; row < side; ++row) {
        for (uint32_t i = 0; i < rowBytes; ++i)
            fields.pixels.push_back(i < dataBytes ? static_cast<unsigned char>(nextNoise(noise)) : 0);
    }
    return buildBmp(fields);
}

struct Case {
    int side;
    int bitsPerPixel;
    std::vector<unsigned char> file;
    std::size_t outputBytes() const { return std::size_t(side) * side * 3; }
};

// Our decoder and stb_image must agree on the pixels before their speeds mean
// anything. stb hands the top row first, ours the bottom row first.
std::string checkAgreement(const Case& c) {
    ImageRecord* ours = nullptr;
    const BmpError error = decodeDibImage(c.file.data(), c.file.size(), &ours);
    if (error != BmpError::none || ours == nullptr)
        return std::string("our decoder refused the image (") + bmpErrorName(error) + ")";
    int w = 0, h = 0, n = 0;
    unsigned char* theirs = stbi_load_from_memory(c.file.data(), int(c.file.size()), &w, &h, &n, 3);
    std::string problem;
    if (theirs == nullptr) {
        problem = "stb_image refused the image";
    } else if (ours->width != c.side || ours->height != c.side || w != c.side || h != c.side) {
        problem = "sizes differ";
    } else {
        const std::size_t row = std::size_t(c.side) * 3;
        for (int y = 0; y < c.side && problem.empty(); ++y)
            if (std::memcmp(ours->pixels + row * y, theirs + row * (c.side - 1 - y), row) != 0)
                problem = "pixels differ in row " + std::to_string(y);
    }
    stbi_image_free(theirs);
    freeImageRecord(ours);
    return problem;
}

// Makes a result look used. Only through a copy: with GCC 12, the library's
// read-write form on a pointer variable miscompiles under AddressSanitizer
// (the pointer freed next is garbage).
void keep(const void* result) { benchmark::DoNotOptimize(result); }

std::string caseName(const Case& c) {
    return "bmp" + std::to_string(c.bitsPerPixel) + "/" + std::to_string(c.side);
}

// The cases whose decoding disagreed with stb's: their times are left out and
// the run fails. Kept here rather than read from the reports, whose field for
// it differs between versions of the library.
std::set<std::string> disagreements;

void decodeOurs(benchmark::State& state, const Case* c) {
    const std::string problem = checkAgreement(*c);
    if (!problem.empty()) {
        disagreements.insert(caseName(*c) + "/ours");
        state.SkipWithError(problem.c_str());
        return;
    }
    for (auto _ : state) {
        ImageRecord* image = nullptr;
        decodeDibImage(c->file.data(), c->file.size(), &image);
        keep(image->pixels);
        freeImageRecord(image);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c->outputBytes()));
}

void decodeStb(benchmark::State& state, const Case* c) {
    for (auto _ : state) {
        int w, h, n;
        unsigned char* pixels =
            stbi_load_from_memory(c->file.data(), int(c->file.size()), &w, &h, &n, 3);
        keep(pixels);
        stbi_image_free(pixels);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c->outputBytes()));
}

// The floor: copying the output's size into a buffer that is already mapped.
void copyOnly(benchmark::State& state, const Case* c) {
    std::vector<unsigned char> source(c->outputBytes(), 1), target(c->outputBytes(), 0);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c->outputBytes()));
}

// The floor for a decoder that must hand over a new block each time: large
// blocks come fresh from the kernel, and their first touch costs page faults.
void allocateAndCopy(benchmark::State& state, const Case* c) {
    std::vector<unsigned char> source(c->outputBytes(), 1);
    for (auto _ : state) {
        auto* target = static_cast<unsigned char*>(std::malloc(source.size()));
        std::memcpy(target, source.data(), source.size());
        keep(target);
        std::free(target);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c->outputBytes()));
}

// Keeps each case's CPU time per iteration (the median over repetitions), so
// the ratios below come from this run alone.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (disagreements.count(name) != 0) continue;
            if (run.run_type == Run::RT_Iteration)
                times_[name].push_back(run.GetAdjustedCPUTime());
            else if (run.aggregate_name == "median")
                medians_[name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double median(const std::string& name) const {
        auto given = medians_.find(name);
        if (given != medians_.end()) return given->second;
        auto found = times_.find(name);
        if (found == times_.end() || found->second.empty()) return 0.0;
        std::vector<double> values = found->second;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, double> medians_;  // when only aggregates are reported
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<Case> cases;
    for (int bits : {24, 8})
        for (int side : {256, 1024, 4096}) cases.push_back({side, bits, makeBmp(side, bits)});

    for (const Case& c : cases) {
        const std::string base = caseName(c);
        benchmark::RegisterBenchmark((base + "/ours").c_str(), decodeOurs, &c);
        benchmark::RegisterBenchmark((base + "/stb").c_str(), decodeStb, &c);
        benchmark::RegisterBenchmark((base + "/memcpy").c_str(), copyOnly, &c);
        benchmark::RegisterBenchmark((base + "/malloc+memcpy").c_str(), allocateAndCopy, &c);
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                 : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Throughput ratios: above 1 means ours moves more bytes per second.
    std::printf("\n%-12s %10s %13s %20s\n", "case", "ours/stb", "ours/memcpy", "ours/malloc+memcpy");
    for (const Case& c : cases) {
        const std::string base = caseName(c);
        const double ours = reporter.median(base + "/ours");
        if (ours <= 0.0) continue;
        std::printf("%-12s", base.c_str());
        const char* others[] = {"/stb", "/memcpy", "/malloc+memcpy"};
        const int widths[] = {10, 13, 20};
        for (int i = 0; i < 3; ++i) {
            const double t = reporter.median(base + others[i]);
            if (t > 0.0)
                std::printf(" %*.2f", widths[i], t / ours);
            else
                std::printf(" %*s", widths[i], "-");
        }
        std::printf("\n");
    }
    benchmark::Shutdown();
    for (const std::string& name : disagreements)
        std::fprintf(stderr, "%s: the decoded pixels differ from stb's\n", name.c_str());
    return disagreements.empty() ? 0 : 1;
}
