#include "Results.h"

#include <string>

#include "CString.h"
#include "Messages.h"
#include "ResultText.h"
#include "version.h"

namespace {

// The file errors' kinds, by CFileException's cause, in English only: in
// Japanese the window's own texts are shown.
const char* const kFileErrorTexts[] = {
    "an unknown error occurred",
    "an unknown error occurred",
    "the file was not found",
    "the path is not valid",
    "too many files are open",
    "access is denied",
    "the file handle is not valid",
    "the current directory cannot be removed",
    "the directory is full",
    "a seek failed",
    "the hardware reported an I/O error",
    "a sharing violation: another program holds the file",
    "a lock violation",
    "the disk is full",
    "an access beyond the end of the file",
};
static_assert(sizeof kFileErrorTexts / sizeof kFileErrorTexts[0] == CFileException::endOfFile + 1,
              "one text for each kind of file error");

}  // namespace

void WriteCounts(COutput& output, CTerminal& terminal, bool json, int32_t renamed, int32_t failed) {
  if (json) {
    output.Write(OutStream::out, TextKind::utf8,
                 "{\"type\":\"totals\",\"renamed\":" + std::to_string(renamed) + ",\"failed\":" + std::to_string(failed) +
                     "}\n");
    return;
  }
  if (!MessagesInJapanese()) {
    // Both labels in one field, so that the numbers line up.
    const std::string renamedLabel = std::string(Tr("renamed")) + ":";
    const std::string failedLabel = std::string(Tr("not renamed")) + ":";
    CString text;
    text.Format("%-13s%5u\n%-13s%5u\n", renamedLabel.c_str(), static_cast<unsigned>(renamed), failedLabel.c_str(),
                static_cast<unsigned>(failed));
    output.Write(OutStream::out, TextKind::program, text.str());
    return;
  }
  // The window's text is code page 932, and its fields count that code
  // page's bytes, which are also the columns a terminal gives its
  // characters: it is built there and converted for display.
  std::string renamedLabel, failedLabel, colon;
  terminal.Recode(TextKind::program, TextKind::cp932, kRenamedLabel, renamedLabel);
  terminal.Recode(TextKind::program, TextKind::cp932, kFailedLabel, failedLabel);
  terminal.Recode(TextKind::program, TextKind::cp932, kResultColon, colon);
  const CString text = FormatResultText(renamedLabel.c_str(), failedLabel.c_str(), colon.c_str(), renamed, failed);
  output.Write(OutStream::out, TextKind::cp932, text.str() + "\n");
}

void WriteVersion(COutput& output) {
  output.Write(OutStream::out, TextKind::program,
               NOMVANE_ABOUT_LINE "\n"
               "FileVersion     " NOMVANE_VERSION_TEXT "\n"
               "ProductName     " NOMVANE_TITLE "\n"
               "CompanyName     " NOMVANE_MAKER "\n"
               "LegalCopyright  " NOMVANE_NOTICE "\n"
               "Comments        " NOMVANE_COMMENTS "\n");
}

void WriteFileErrorKind(COutput& output, const CFileException& error) {
  if (MessagesInJapanese()) {
    output.Write(OutStream::err, TextKind::messages, error.GetErrorMessage().str() + "\n");
    return;
  }
  const size_t cause = static_cast<size_t>(error.m_cause);
  const size_t kinds = sizeof kFileErrorTexts / sizeof kFileErrorTexts[0];
  output.Write(OutStream::err, TextKind::program, std::string(kFileErrorTexts[cause < kinds ? cause : 0]) + "\n");
}
