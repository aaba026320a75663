#include <windows.h>

#include <string>

#include "Mbcs.h"

bool IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

CharRule SystemCharRule() {
  const UINT codePage = GetACP();
  if (codePage == 932) return CharRule::cp932;
  if (codePage == CP_UTF8) return CharRule::utf8;
  CPINFO info = {};
  return GetCPInfo(codePage, &info) && info.MaxCharSize == 1 ? CharRule::bytes : CharRule::system;
}

namespace {

// The system code page by the history's names of character sets.
std::string SystemEncodingName() {
  const UINT codePage = GetACP();
  if (codePage == 932) return "cp932";
  if (codePage == CP_UTF8) return "utf-8";
  return "cp" + std::to_string(codePage);
}

}  // namespace

// Every name a program gets here is in the system code page, whatever the
// command line chose to call it.
std::string ChosenEncodingName() { return SystemEncodingName(); }

bool EncodingNamesTheSameHere(const std::string& encoding) {
  // "bytes" says only that the code page was single-byte, not which: as
  // "auto", taken for the system's.
  return encoding == "auto" || encoding == "bytes" || encoding == SystemEncodingName();
}
