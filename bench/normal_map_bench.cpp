// Normal maps from height maps of 512, 1024 and 2048 pixels a side: the
// generator alone (what the web page runs again when a setting changes), and
// make_data as a user runs it, from the PNG file to the file it writes (the
// desktop's figure for the same picture). The height maps are smooth noise,
// like a photograph, written once per size into a scratch folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <stb_image_write.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "normal_maps/picture_normals.h"

extern char** environ;

namespace {

// Smooth value noise over five octaves, 0 to 1, the same on every run.
double lattice(int i, int j) {
    uint32_t h = uint32_t(i) * 374761393u + uint32_t(j) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (h ^ (h >> 16)) / 4294967296.0;
}
double noise(double x, double y) {
    double sum = 0, amplitude = 0.5;
    for (int octave = 0; octave < 5; ++octave, amplitude *= 0.5) {
        const double cell = 128.0 / (1 << octave);
        const double gx = x / cell, gy = y / cell;
        const int ix = int(std::floor(gx)), iy = int(std::floor(gy));
        double fx = gx - ix, fy = gy - iy;
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        sum += amplitude * ((lattice(ix, iy) * (1 - fx) + lattice(ix + 1, iy) * fx) * (1 - fy) +
                            (lattice(ix, iy + 1) * (1 - fx) + lattice(ix + 1, iy + 1) * fx) * fy);
    }
    return sum;
}

// The 8-bit grey height map of a side, top row first.
const std::vector<unsigned char>& heightBytes(int side) {
    static std::map<int, std::vector<unsigned char>> made;
    std::vector<unsigned char>& bytes = made[side];
    if (bytes.empty()) {
        bytes.resize(std::size_t(side) * std::size_t(side));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                bytes[std::size_t(y) * std::size_t(side) + std::size_t(x)] =
                    static_cast<unsigned char>(std::lround(std::fmin(noise(x, y), 1.0) * 255));
    }
    return bytes;
}

// The same as the generator takes it: 16-bit values, v * 257.
std::vector<uint16_t> heightSamples(int side) {
    const std::vector<unsigned char>& bytes = heightBytes(side);
    std::vector<uint16_t> values(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) values[i] = uint16_t(bytes[i] * 257);
    return values;
}

const char* const filterNames[] = {"central", "sobel", "scharr"};

// The preview's map, at 8 bits: one setting changed, everything made again.
void generator(benchmark::State& state) {
    const int side = int(state.range(0));
    const std::vector<uint16_t> values = heightSamples(side);
    const PictureSamples picture{values.data(), side, side, 1};
    HeightMapSettings settings;
    settings.filter = static_cast<SlopeFilter>(state.range(1));
    for (auto _ : state) {
        const std::vector<unsigned char> map = pictureNormalMap(picture, settings);
        benchmark::DoNotOptimize(map.data());
        settings.depth = settings.depth == 4 ? 5 : 4;  // as a depth slider would move
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
    state.SetLabel(filterNames[state.range(1)]);
}
BENCHMARK(generator)
    ->ArgsProduct({{512, 1024, 2048}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The map a 16-bit PNG is made from.
void generator16(benchmark::State& state) {
    const int side = int(state.range(0));
    const std::vector<uint16_t> values = heightSamples(side);
    const PictureSamples picture{values.data(), side, side, 1};
    for (auto _ : state) {
        const std::vector<uint16_t> map = pictureNormalMap16(picture, HeightMapSettings());
        benchmark::DoNotOptimize(map.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}
BENCHMARK(generator16)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();

// A scratch folder for the files, removed at the end.
struct Scratch {
    std::string path;
    Scratch() {
        std::string name = (std::filesystem::temp_directory_path() / "bumpmap-bench.XXXXXX").string();
        if (mkdtemp(&name[0]) != nullptr) path = name;
    }
    ~Scratch() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};
Scratch scratch;

// make_data --height-map on a side's PNG: its exit status, or -1.
int runMakeData(const std::string& in, const std::string& out) {
    std::vector<std::string> words{MAKE_DATA_EXE, "--height-map", in, out};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);  // the relief lines
    pid_t child = 0;
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// From the PNG file to the normal map on disk, as a BMP or as a 16-bit PNG.
void makeData(benchmark::State& state) {
    const int side = int(state.range(0));
    const bool png = state.range(1) != 0;
    const std::string in = scratch.path + "/height" + std::to_string(side) + ".png";
    const std::string out = scratch.path + (png ? "/normals.png" : "/normals.bmp");
    if (scratch.path.empty() || stbi_write_png(in.c_str(), side, side, 1, heightBytes(side).data(), side) == 0) {
        state.SkipWithError("cannot write the height map");
        return;
    }
    for (auto _ : state) {
        if (runMakeData(in, out) != 0) {
            state.SkipWithError("make_data failed");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
    state.SetLabel(png ? "to a 16-bit PNG" : "to a BMP");
}
BENCHMARK(makeData)
    ->ArgsProduct({{512, 1024, 2048}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
