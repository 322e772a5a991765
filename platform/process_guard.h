#pragma once
// Makes the process safe to run from anywhere: a script that closed its
// standard streams, a pipe whose reader has gone. Call it first in main,
// before the window system opens anything.
void guardStandardStreams();
