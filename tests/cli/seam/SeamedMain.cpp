// nv_cli_seamed: nomvane-cli with the kill seam, for the tests that kill a
// pass at a chosen rename. Never installed or packed.
#include "KillSeam.h"
#include "Program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, &CKillSeam::FromEnvironment); }
