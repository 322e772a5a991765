#include "platform/bmp_decoder.h"
