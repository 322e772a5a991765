// Built where libpng or libjpeg was not found (the Windows cross-build's
// sysroot has neither): the options that read pictures are known but say
// why they cannot serve.
#include "tools/make_data/check_maps.h"
#include "tools/make_data/height_map.h"
#include "tools/make_data/report.h"

namespace {

int notInThisBuild(const char* option) {
    report(option, "not in this build of make_data (built without libpng and libjpeg)");
    return 2;
}

}  // namespace

int convertHeightMap(const std::string&, const std::string&, const HeightMapSettings&, int) {
    return notInThisBuild("--height-map");
}

int checkNormalMaps(const std::vector<std::string>&) { return notInThisBuild("--check"); }
