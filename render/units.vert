// The vertex side of the three texture units: each unit's coordinates go on
// as they are (no texture matrix is ever set), and so does the current colour.
// The emulation supplies the fixed-function inputs named below.
varying vec2 normalMapCoordinate;   // unit 0
varying vec3 lightVector;           // unit 1: the tangent-space light vector
varying vec2 colourCoordinate;      // unit 2
varying vec4 primaryColour;

void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    normalMapCoordinate = gl_MultiTexCoord0.st;
    lightVector = gl_MultiTexCoord1.stp;
    colourCoordinate = gl_MultiTexCoord2.st;
    primaryColour = gl_Color;
}
