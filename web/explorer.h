#pragma once
// What the explorer's view holds (web/explorer.cpp), for the page's pixel
// probe (web/pixel_probe.cpp), which reads that view back.
#include <GL/gl.h>

// The angle of the frame the canvas shows, the one drawn last.
float explorerShownAngle();

// The reader's light, in eye coordinates (x, y, z, w).
const GLfloat* explorerLight();
