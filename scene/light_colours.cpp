#include "scene/light_colours.h"

#include <cmath>

GLfloat lightColours[cubeVertexCount][3];

// In double, each colour rounded to float once, as the light vectors are.
void computeLightColours(const GLfloat tangent[cubeVertexCount][3],
                         GLfloat colours[cubeVertexCount][3]) {
    for (int v = 0; v < cubeVertexCount; ++v) {
        double squares = 0.0;
        for (int i = 0; i < 3; ++i) squares += static_cast<double>(tangent[v][i]) * tangent[v][i];
        const double length = std::sqrt(squares);
        for (int i = 0; i < 3; ++i) {
            const double unit = length > 0.0 ? tangent[v][i] / length : 0.0;
            colours[v][i] = static_cast<GLfloat>((unit + 1.0) / 2.0);
        }
    }
}
