#include "platform/error_report.h"

#include <windows.h>

// A box captioned "Error" with one OK button, owned by the window that has
// the keyboard focus (none while no window of ours has it). It blocks until
// the user closes it; loading goes on afterwards.
void reportError(const char* message) { MessageBoxA(GetFocus(), message, "Error", MB_OK); }
