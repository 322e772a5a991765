#pragma once
// Reads a BMP file into an image record, or reports why it cannot.
#include "bmp/image_record.h"

// Returns a new record (see image_record.h for who frees it), or null after
// reporting one of the loader's messages on standard error.
ImageRecord* loadDibImage(const char* fileName);
