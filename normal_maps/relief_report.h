#pragma once
// What a user is told about the relief of a normal map just made, the same
// lines on the command line and in the web page.
#include <string>

// For a map made at `depth` (pixels that white stands above black) whose
// steepest slope is `steepestSlope` (normalMapPixels' figure): one line with
// the steepest normal's angle from flat, and where that is under 5 degrees a
// second line, with the depth that would tilt it 30 degrees (a relief too
// shallow to see otherwise), or that the picture is flat. Each line ends with
// "\n".
std::string reliefReport(double steepestSlope, double depth);
