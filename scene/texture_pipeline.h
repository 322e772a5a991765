#pragma once
// Sets up the three texture units for the one-pass bump mapping:
// unit 0 the normal map, unit 1 the normalization cube map dotted with it
// (DOT3), unit 2 the colour texture modulated onto the result.
void setupTextureUnits();
