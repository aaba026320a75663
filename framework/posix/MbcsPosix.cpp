/*
 * Works out from the environment's locale whether names follow code page 932 or count as one byte
 * per character. The first lead-byte test decides this and stores it in a global that later tests
 * read, so changing the environment afterwards has no effect.
 */
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

#include "Mbcs.h"
#include "MbcsPosixState.h"

namespace {

bool IsShiftJisName(const char* name) { return CharRuleOfCharset(name) == CharRule::cp932; }

// The character set of the environment's locale, read without changing the
// process's own locale.
unsigned CodePageFromLocale() {
  locale_t loc = newlocale(LC_CTYPE_MASK, "", nullptr);
  if (loc != nullptr) {
    // The string belongs to the locale object, so it is judged before that is freed.
    const bool sjis = IsShiftJisName(nl_langinfo_l(CODESET, loc));
    freelocale(loc);
    return sjis ? 932 : 0;
  }
  // The locale is not installed: judge by its name's character set part.
  const char* name = std::getenv("LC_ALL");
  if (!name || !*name) name = std::getenv("LC_CTYPE");
  if (!name || !*name) name = std::getenv("LANG");
  const char* dot = name ? std::strchr(name, '.') : nullptr;
  // For "ja_JP.SJIS" the part judged is "SJIS"; a name without a dot gives 0.
  return dot && IsShiftJisName(dot + 1) ? 932 : 0;
}

}  // namespace

int mbcs_posix::g_systemCodePage = -1;

// 0x81 is a lead byte under 932 alone, so this one test tells the rule, and settles the code page
// if it is still -1.
CharRule SystemCharRule() { return IsLeadByte(0x81) ? CharRule::cp932 : CharRule::bytes; }

bool IsLeadByte(unsigned char byte) {
  int& codePage = mbcs_posix::g_systemCodePage;
  if (codePage < 0) codePage = static_cast<int>(CodePageFromLocale());
  if (codePage != 932) return false;
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::string ChosenEncodingName() {
  switch (ResolvedCharRule()) {
    case CharRule::cp932:
      return "cp932";
    case CharRule::utf8:
      return "utf-8";
    case CharRule::bytes:
    case CharRule::system:
      break;
  }
  return "bytes";
}

bool EncodingNamesTheSameHere(const std::string&) { return true; }

void ChooseNameCharset(CharRule rule) { SetCharRule(rule); }

bool RecodeNameHere(const std::string&, std::string&) { return true; }
