// Calls fatalExit with up to three messages taken from the command line.
#include "app/fatal_exit.h"

int main(int argc, char** argv) {
    fatalExit(argc > 1 ? argv[1] : "", argc > 2 ? argv[2] : nullptr, argc > 3 ? argv[3] : nullptr);
}
