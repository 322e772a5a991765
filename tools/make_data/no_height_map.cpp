// Built where libpng or libjpeg was not found (the Windows cross-build's
// sysroot has neither): the option is known but says why it cannot serve.
#include "tools/make_data/height_map.h"

#include "tools/make_data/report.h"

int convertHeightMap(const std::string&, const std::string&, const HeightMapSettings&, int) {
    report("--height-map", "not in this build of make_data (built without libpng and libjpeg)");
    return 2;
}
