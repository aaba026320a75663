#include <windows.h>

#include "Mbcs.h"

bool IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

CharRule SystemCharRule() {
  const UINT codePage = GetACP();
  if (codePage == 932) return CharRule::cp932;
  if (codePage == CP_UTF8) return CharRule::utf8;
  CPINFO info = {};
  return GetCPInfo(codePage, &info) && info.MaxCharSize == 1 ? CharRule::bytes : CharRule::system;
}

void OverrideCodePageForTests(unsigned) {}
