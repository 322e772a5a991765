// The fragment side of the three texture units: each unit's step in turn, on
// the colour the unit before it passed on, as the renderer's web side has read
// the units' state (web_gl_calls.cpp beside it numbers the steps the same way).
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

uniform sampler2D unit0Texture;    // the normal map
uniform samplerCube unit1Texture;  // the normalization cube map
uniform sampler2D unit2Texture;    // the colour texture
// 0: the unit is off; 1: GL_MODULATE; 2: GL_REPLACE; 3: GL_DOT3_RGB of the
// texel and the previous result.
uniform int unit0Step;
uniform int unit1Step;
uniform int unit2Step;

varying vec2 normalMapCoordinate;
varying vec3 lightVector;
varying vec2 colourCoordinate;
varying vec4 primaryColour;

// The units work on 8-bit colours, as the desktop's fixed-function pipeline
// does: each takes its filtered texel and the colour before it as bytes. (On
// a flat face the DOT3 doubles the light's blue, so the face shows every
// other grey level, where the desktop shows them.)
vec3 asBytes(vec3 colour) { return floor(colour * 255.0 + 0.5) / 255.0; }

vec3 unitStep(int step, vec3 previous, vec3 texel) {
    previous = asBytes(previous);
    texel = asBytes(texel);
    if (step == 1) return previous * texel;
    if (step == 2) return texel;
    // 4 ((texel - 1/2) . (previous - 1/2)) on red, green and blue alike:
    // N . L clamped to [0, 1] for a biased normal and light direction.
    if (step == 3) return vec3(clamp(4.0 * dot(texel - 0.5, previous - 0.5), 0.0, 1.0));
    return previous;
}

void main() {
    vec3 colour = primaryColour.rgb;
    colour = unitStep(unit0Step, colour, texture2D(unit0Texture, normalMapCoordinate).rgb);
    colour = unitStep(unit1Step, colour, textureCube(unit1Texture, lightVector).rgb);
    colour = unitStep(unit2Step, colour, texture2D(unit2Texture, colourCoordinate).rgb);
    gl_FragColor = vec4(colour, 1.0);
}
