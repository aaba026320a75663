// The one application object of the program.
#include "RenameApp.h"

CRenameApp theApp;
