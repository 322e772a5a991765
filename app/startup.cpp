#include "app/startup.h"

#include "app/fatal_exit.h"
#include "caps/extensions.h"
#include "caps/texture_units.h"
#include "render/gl_calls.h"
#include "textures/image_textures.h"
#include "textures/normalization_cube_map.h"

void runStartupSequence() {
    // Nothing else is worth doing where the platform could draw nothing.
    if (const char* missing = missingDrawingSupport()) fatalExit(missing);
    prepareDrawing();
    if (!loadTextures()) fatalExit("Problem with texture loading");
    if (!checkExtensions())
        fatalExit("Required extensions not supported.", "You need a better video-card.");
    if (!checkTextureUnits())
        fatalExit("Not enough texture units.", "Must have at least three.",
                  "You need a better video-card.");
    // Reports its own lack of memory and never stops start-up.
    createNormalizationCubeMap();
}
