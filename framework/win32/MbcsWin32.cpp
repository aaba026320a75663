#include <windows.h>

#include "Mbcs.h"

bool IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

void OverrideCodePageForTests(unsigned) {}
