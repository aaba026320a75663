#include "PassListing.h"

#include <algorithm>

#include "File.h"
#include "Json.h"
#include "FailureReason.h"
#include "Interrupt.h"
#include "Mbcs.h"
#include "Messages.h"
#include "Platform.h"

namespace {

const FailureReason kTakenByEarlierRename = {"taken_in_this_pass",
                                             TrNoop("failed: an earlier rename of this pass took the new name")};
const FailureReason kTaken = {"taken", TrNoop("failed: the new name is taken")};
const FailureReason kNotCreatable = {"not_creatable", TrNoop("failed: no file can have the new name")};
// Windows: the listing's name is only a likeness of the file's own, which
// no rename reaches.
const FailureReason kNameOutsideCodePage = {"name_outside_code_page",
                                            TrNoop("failed: its name cannot be written in code page 932 "
                                                   "(--name-encoding auto renames it)")};
const FailureReason kNameLoneSurrogate = {"name_not_unicode",
                                          TrNoop("failed: its name holds half of a UTF-16 surrogate pair, or a "
                                                 "U+FFFD in place of bytes that are no character, which no UTF-8 "
                                                 "name reaches")};
const FailureReason kNameHoldsSeparator = {"holds_separator",
                                           TrNoop("failed: the new name holds a path separator, so it names no file "
                                                  "of this folder")};

}  // namespace

CPassListing::CPassListing(COutput& output) : m_output(output) {}

void CPassListing::Begin(const CString& dir, int total, bool listFiles, bool drawBar, int columns) {
  m_dir = dir;
  m_folderParts.clear();
  m_folderPath = dir;
  m_listFiles = listFiles;
  // A script that reads --json reads no bar either.
  if (drawBar && !m_json) m_bar = std::make_unique<CProgressBar>(m_output, total, columns, CProgressBar::Clock::now());
}

void CPassListing::SetFolder(const std::vector<CString>& parts, const CString& path) {
  m_folderParts = parts;
  m_folderPath = path;
}

void CPassListing::End() {
  if (m_bar) m_bar->Finish(CProgressBar::Clock::now());
}

void CPassListing::OnExamined() {
  if (m_bar) m_bar->Step(CProgressBar::Clock::now());
}

void CPassListing::OnRenaming(const CString& oldPath, const CString& newPath) {
  m_underWay = true;
  m_underWayOld = oldPath;
  m_underWayNew = newPath;
}

void CPassListing::OnRenamed(const CString& oldPath, const CString& newPath) {
  m_underWay = false;
  m_renamedKeys.insert(CFile::NameKey(newPath));
  List(oldPath, newPath, nullptr);
}

void CPassListing::OnFailed(const CString& oldPath, const CString& newPath, ProbeResult why) {
  // A rename that was tried and found its name taken is under way no more.
  m_underWay = false;
  // The pass counts a name that no file can have as it counts a taken one;
  // the listing tells which, and why. A name with a wildcard is looked up
  // as a pattern, which may find another file: it is still the name that
  // fails, not a file under it.
  FailureReason failure;
  if (why == ProbeResult::nameOutsideCodePage) {
    // UTF-8 writes every character: only a broken pair, or the stand-in
    // for bytes of none, is left out.
    failure = ResolvedCharRule() == CharRule::utf8 ? kNameLoneSurrogate : kNameOutsideCodePage;
  } else if (why == ProbeResult::nameHoldsSeparator) {
    failure = kNameHoldsSeparator;
  } else if (why != ProbeResult::taken || CFile::RefusesNewName(newPath)) {
    const size_t skip = std::min(static_cast<size_t>(m_folderPath.GetLength()) + 1, newPath.str().size());
    failure = WhyNoFileCanHave(m_folderPath.str(), newPath.str().substr(skip), newPath.str());
    if (!failure.code && why != ProbeResult::taken) failure = kNotCreatable;
  }
  if (!failure.code) failure = m_renamedKeys.count(CFile::NameKey(newPath)) ? kTakenByEarlierRename : kTaken;
  List(oldPath, newPath, &failure);
}

bool CPassListing::RenameUnderWay(CString& oldPath, CString& newPath) const {
  if (!m_underWay) return false;
  oldPath = m_underWayOld;
  newPath = m_underWayNew;
  return true;
}

void CPassListing::WriteRename(OutStream stream, const CString& oldPath, const CString& newPath) {
  // Both paths are the folder, one separator and the name.
  const size_t skip = static_cast<size_t>(m_folderPath.GetLength()) + 1;
  WriteFolderPrefix(stream);
  m_output.WriteName(stream, oldPath.str().substr(std::min(skip, oldPath.str().size())));
  m_output.Write(stream, TextKind::program, " -> ");
  WriteFolderPrefix(stream);
  m_output.WriteName(stream, newPath.str().substr(std::min(skip, newPath.str().size())));
}

void CPassListing::WriteFolderPrefix(OutStream stream) {
  // The separator is shown as itself, not as a name's backslash.
  for (const CString& part : m_folderParts) {
    m_output.WriteName(stream, part.str());
    m_output.Write(stream, TextKind::program, std::string(1, kPathSeparator));
  }
}

void CPassListing::ListFailure(const CString& oldPath, const CString& newPath, const char* code, const char* text,
                               const std::vector<MessageOperand>& operands) {
  const FailureReason failure = {code, text};
  List(oldPath, newPath, &failure, operands);
}

void CPassListing::List(const CString& oldPath, const CString& newPath, const FailureReason* failure,
                        const std::vector<MessageOperand>& operands) {
  if (!m_listFiles) return;
  if (m_json) {
    ListAsJson(oldPath, newPath, failure, operands);
    return;
  }
  // On one terminal the bar makes way for the line and comes back under it.
  const bool shared = m_bar && m_output.IsTerminal(OutStream::out);
  if (shared) m_bar->Hide();
  WriteRename(OutStream::out, oldPath, newPath);
  if (failure && !operands.empty()) {
    m_output.Write(OutStream::out, TextKind::program, ": ");
    m_output.WriteMessage(OutStream::out, Tr(failure->text), operands);
    m_output.Write(OutStream::out, TextKind::program, "\n");
  } else {
    m_output.Write(OutStream::out, TextKind::program, failure ? std::string(": ") + Tr(failure->text) + "\n" : "\n");
  }
  if (shared) m_bar->Show();
}

std::string CPassListing::PathInDir(const CString& path) const {
  std::string inDir;
  for (const CString& part : m_folderParts) inDir += part.str() + kPathSeparator;
  const size_t skip = static_cast<size_t>(m_folderPath.GetLength()) + 1;
  return inDir + path.str().substr(std::min(skip, path.str().size()));
}

void CPassListing::ListAsJson(const CString& oldPath, const CString& newPath, const FailureReason* failure,
                              const std::vector<MessageOperand>& operands) {
  std::string line = "{\"type\":\"file\"";
  line += JsonNameMembers("old", PathInDir(oldPath));
  line += JsonNameMembers("new", PathInDir(newPath));
  line += failure ? ",\"status\":\"failed\"" : ",\"status\":\"renamed\"";
  if (failure) {
    std::string text;
    m_output.Recode(TextKind::program, TextKind::utf8, Tr(failure->text), text);
    // The operands as text, each in its place ({1}, {2}...).
    for (size_t n = 0; n < operands.size(); ++n) {
      const std::string mark = "{" + std::to_string(n + 1) + "}";
      const size_t at = text.find(mark);
      if (at == std::string::npos) continue;
      std::string value;
      if (!m_output.Recode(operands[n].kind, TextKind::utf8, operands[n].text, value)) {
        value = TextWithReplacements(operands[n].text);
      }
      text.replace(at, mark.size(), value);
    }
    line += std::string(",\"reason\":\"") + failure->code + "\",\"message\":" + JsonString(text);
  } else {
    line += ",\"reason\":null,\"message\":null";
  }
  m_output.Write(OutStream::out, TextKind::utf8, line + "}\n");
}

std::string CPassListing::JsonNameMembers(const char* key, const std::string& name) const {
  // The name's text; where that does not give its bytes back exactly (a
  // byte that is no character of the names' set, or a character that two
  // byte sequences of it convert to), the bytes themselves too.
  std::string utf8, back;
  const bool exact = m_output.Recode(TextKind::names, TextKind::utf8, name, utf8) &&
                     m_output.Recode(TextKind::utf8, TextKind::names, utf8, back) && back == name;
  if (!exact) utf8 = TextWithReplacements(name);
  std::string members = std::string(",\"") + key + "\":" + JsonString(utf8);
  if (!exact) members += std::string(",\"") + key + "_base64\":\"" + Base64(name) + "\"";
  return members;
}

std::string CPassListing::TextWithReplacements(const std::string& name) const {
  // Character by character, as a display does: a byte with which no
  // character begins becomes U+FFFD.
  std::string out, utf8;
  for (size_t pos = 0; pos < name.size();) {
    size_t size = 0;
    for (size_t n = 1; n <= 4 && pos + n <= name.size(); ++n) {
      if (m_output.Recode(TextKind::names, TextKind::utf8, name.substr(pos, n), utf8)) {
        size = n;
        break;
      }
    }
    out += size ? utf8 : "\xEF\xBF\xBD";
    pos += size ? size : 1;
  }
  return out;
}

bool CPassListing::Stopping() const { return Interrupted(); }
