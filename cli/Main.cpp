// nomvane-cli: the window's pass from a terminal, on Linux and on Windows.
#include "Program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, nullptr); }
