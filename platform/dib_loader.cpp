#include "platform/dib_loader.h"
ImageRecord* loadDibImage(const char*) { return nullptr; }
