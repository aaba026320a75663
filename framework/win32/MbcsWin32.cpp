#include <windows.h>

#include <string>

#include "Mbcs.h"
#include "NameCalls.h"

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

void ChooseNameCharset(CharRule rule) {
  SetCharRule(rule);
  names::UseCodePage(rule == CharRule::utf8 ? CP_UTF8 : rule == CharRule::cp932 ? 932 : 0);
}

// The names' set as the front end chose it, or the system code page of the
// ANSI calls.
std::string ChosenEncodingName() {
  switch (names::GoWide() ? names::CodePage() : 0) {
    case CP_UTF8:
      return "utf-8";
    case 932:
      return "cp932";
    default:
      break;
  }
  return SystemEncodingName();
}

namespace {

// "bytes" says only that the code page was single-byte, not which: as
// "auto", taken for the system's.
bool IsSystemEncoding(const std::string& encoding) {
  return encoding == "auto" || encoding == "bytes" || encoding == SystemEncodingName();
}

}  // namespace

bool EncodingNamesTheSameHere(const std::string& encoding) {
  return encoding == ChosenEncodingName() || (!names::GoWide() && IsSystemEncoding(encoding));
}

bool RecodeNameHere(const std::string& encoding, std::string& name) {
  if (EncodingNamesTheSameHere(encoding)) return true;
  const UINT from = IsSystemEncoding(encoding) ? CP_ACP : names::CodePageOfEncoding(encoding);
  std::wstring wide;
  std::string text;
  if (!names::ToWide(from, name.data(), static_cast<int>(name.size()), wide) ||
      !names::FromWide(names::CodePage(), wide.data(), static_cast<int>(wide.size()), text)) {
    return false;
  }
  name = text;
  return true;
}
