/*
 * Decodes each map, has checkNormalMap measure it, prints the verdict, and folds the results into
 * one exit status.
 */
#include "tools/make_data/check_maps.h"

#include <cstdio>

#include "normal_maps/convention_check.h"
#include "tools/make_data/height_map.h"
#include "tools/make_data/report.h"

namespace {

// The status for one map: 0, 1 or 2 as checkNormalMaps counts them.
int checkOne(const std::string& path) {
    HeightPicture picture;
    // readHeightPicture has already reported the reason, so a second line here would repeat it.
    if (!readHeightPicture(path, picture)) return 2;
    if (picture.channels < 3) {
        report(path, "is a grey picture: a normal map has red, green and blue");
        return 2;
    }
    const NormalMapCheck check = checkNormalMap(samplesOf(picture));
    std::printf("%s: %s\n", path.c_str(), normalMapCheckReport(check).c_str());
    std::fflush(stdout);  // in step with the refusals on standard error
    const bool off = check.reading == GreenReading::down || check.offUnitLength > 0 || check.blueBelowMiddle > 0;
    return off ? 1 : 0;
}

}  // namespace

int checkNormalMaps(const std::vector<std::string>& maps) {
    int status = 0;
    for (const std::string& map : maps) {
        // A failing map does not stop the rest, and the highest status wins: 1, 2, 0 gives 2.
        const int one = checkOne(map);
        if (one > status) status = one;
    }
    return status;
}
