#pragma once
// Tangent-space normals from a height field, the one computation behind both
// the shipped normal map and the ones made from a user's height map.
#include <string>
#include <vector>

// Heights, in pixels, of a width x height field. `heightAt(context, x, y)` is
// asked only for 0 <= x < width and 0 <= y < height, y counted upwards from
// the bottom row; what lies past an edge is decided by `wrap`.
struct HeightSource {
    int width = 0;
    int height = 0;
    bool wrap = false;  // true: the field repeats (it tiles); false: edge pixels repeat
    double (*heightAt)(const void* context, int x, int y) = nullptr;
    const void* context = nullptr;
};

// R, G, B per pixel, bottom row first: normalize(-dh/dx, -dh/dy, 1) from
// central differences, biased to bytes. Red follows x (s, to the right), green
// follows y (t, upwards), blue points out of the face. With `steepestSlope`,
// also the largest |(dh/dx, dh/dy)| of any pixel: the tangent of the angle
// by which the most tilted normal leans from flat.
std::vector<unsigned char> normalMapPixels(const HeightSource& source, double* steepestSlope = nullptr);

// What a user is told about the relief of a normal map made at `depth`
// (pixels that white stands above black) whose steepest slope is
// `steepestSlope`: one line with the steepest normal's angle from flat, and
// where that is under 5 degrees a second line, with the depth that would
// tilt it 30 degrees (a relief too shallow to see otherwise), or that the
// picture is flat. Each line ends with "\n".
std::string reliefReport(double steepestSlope, double depth);
