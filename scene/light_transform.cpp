#include "scene/light_transform.h"

#include "scene/model_transform.h"

GLfloat inverseModelview[16];
GLfloat objectLight[4];
GLfloat tangentLight[cubeVertexCount][3];

// No general inversion: the inverse steps, in reverse order, on OpenGL's own
// stack, read back.
void readInverseModelview(float angle) {
    glPushMatrix();
    glLoadIdentity();
    glRotatef(-angle, rotationAxis[0], rotationAxis[1], rotationAxis[2]);
    glTranslatef(0.0f, 0.0f, cubeDistance);
    glGetFloatv(GL_MODELVIEW_MATRIX, inverseModelview);
    glPopMatrix();
}

// Sums are carried in double and every stored value is rounded to float once.
void computeLightVectors(const GLfloat light[4], const GLfloat inverse[16], GLfloat object[4],
                         GLfloat tangent[cubeVertexCount][3]) {
    // Column-major: element k + 4m is row k, column m. The fourth component
    // comes out as 1 for this rigid transform; nothing is divided by it.
    for (int k = 0; k < 4; ++k) {
        double sum = 0.0;
        for (int m = 0; m < 4; ++m)
            sum += static_cast<double>(inverse[k + 4 * m]) * light[m];
        object[k] = static_cast<GLfloat>(sum);
    }
    // The vectors are neither normalised nor scaled: the cube map normalises
    // them per pixel after interpolation, and only their direction matters.
    for (int v = 0; v < cubeVertexCount; ++v) {
        const GLfloat(*frame)[3] = tangentFrames[v / 4];
        GLfloat r[3];
        for (int j = 0; j < 3; ++j)
            r[j] = static_cast<GLfloat>(static_cast<double>(object[j]) - cubeVertices[v][j]);
        for (int i = 0; i < 3; ++i) {
            double sum = 0.0;
            for (int j = 0; j < 3; ++j) sum += static_cast<double>(frame[i][j]) * r[j];
            tangent[v][i] = static_cast<GLfloat>(sum);
        }
    }
}
