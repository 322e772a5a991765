#include "platform/process_guard.h"

// Nothing to guard on Windows. Elsewhere a program started with a standard
// stream closed would get that descriptor back from its next open, and its
// output would land in the X connection or a picture file. Windows hands out
// file and window-system handles that are never the standard streams: a
// stream the parent did not give stays invalid, writes to it fail quietly,
// and no write ever raises a signal, whatever the reader at the other end does.
void guardStandardStreams() {}
