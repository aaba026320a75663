/*
 * Takes one command line from its arguments to an exit status. Help, version, history and undo
 * return early; otherwise the operands are checked, a CRenameJob runs over a simulation or the
 * disk with m_listing observing, and the counts are written. Refusals found by these checks come
 * before the job starts and go to the error stream. Run does not catch a file exception itself:
 * ReportFileError turns one into a message, using the rename that m_listing still holds as under
 * way.
 */
#include "Command.h"

#include "DryRunMedium.h"
#include "File.h"
#include "PassMedium.h"
#include "RenameJob.h"
#include "version.h"

namespace {

const char kProgram[] = "nomvane-cli: ";

}  // namespace

// Joins the window's two texts into one line, `caption: text`, and returns Refuse's status so that
// a check can return it directly.
int CCommand::Warn(const CWarningText& warning, bool usage) {
  return Refuse(TextKind::program, std::string(warning.caption) + ": " + warning.text, usage);
}

// The prefix and the text are written separately because each write carries one text kind, and the
// text may be the user's own argument bytes.
int CCommand::Refuse(TextKind kind, const std::string& text, bool usage) {
  m_output.Write(OutStream::err, TextKind::program, kProgram);
  m_output.Write(OutStream::err, kind, text + "\n");
  if (usage) m_output.Write(OutStream::err, TextKind::program, kUsageText);
  return kExitRefused;
}

// On false the message is already written and `status` is set, so the caller only returns it; on
// true `status` is untouched. Without `convert`, or when the terminal does not convert arguments,
// `text` is the operand's bytes unchanged.
bool CCommand::NameText(const CommandArgument& operand, const char* what, bool convert, std::string& text,
                        int& status) {
  text = operand.text;
  bool converted = operand.convertible;
  // An operand marked as not convertible is refused even when `convert` is false, so this applies
  // to the directory too.
  if (converted && convert && m_terminal.ArgumentsAreConverted()) {
    converted = m_terminal.Recode(TextKind::arguments, TextKind::names, operand.text, text);
  }
  if (!converted) {
    status = Refuse(TextKind::arguments, std::string(what) + " '" + operand.text + "' cannot be written in " +
                                             m_terminal.NamesCharsetName(),
                    false);
  }
  return converted;
}

int CCommand::Run(const std::vector<CommandArgument>& args) {
  CommandOptions options;
  std::string error;
  if (!ParseOptions(args, options, error)) return Refuse(TextKind::arguments, error, true);
  if (options.help) {
    m_output.Write(OutStream::out, TextKind::program, kHelpText);
    return kExitDone;
  }
  if (options.version) {
    WriteVersion();
    return kExitDone;
  }
  // The encoding is settled before the history, undo and operand branches, since all of them write
  // or convert names.
  if (!m_terminal.ChooseNameEncoding(options.encoding, error)) return Refuse(TextKind::program, error, false);
  if (options.history) return RunHistory();
  if (options.undo) return RunUndo(options);

  // The window's checks, in its order; the first fault is the only one told.
  const std::vector<CommandArgument>& operands = options.operands;
  int status = kExitRefused;
  std::string dir, search, replace;
  // The size is tested before the first operand is touched, and an empty operand counts as a
  // missing one.
  if (operands.empty() || operands[0].text.empty()) return Warn(kNoDirectoryWarning, true);
  // The directory is taken as given: only the names in it are in the
  // names' character set.
  if (!NameText(operands[0], "the directory", false, dir, status)) return status;
  // No usage text here: the command line was well formed, only the directory does not exist.
  if (!CFile::GetStatus(dir.c_str())) return Warn(kNoSuchDirectoryWarning, false);
  if (operands.size() < 2 || operands[1].text.empty()) return Warn(kNoSearchWarning, true);
  if (!NameText(operands[1], "the search text", true, search, status)) return status;
  // For a removal `replace` stays empty and a third operand is not looked at here.
  if (!options.remove) {
    if (operands.size() < 3 || operands[2].text.empty()) return Warn(kNoReplacementWarning, true);
    if (!NameText(operands[2], "the replacement", true, replace, status)) return status;
  }
  const int count = CountTargetFiles(dir);
  if (count == 0) return Warn(kNoTargetFileWarning, false);

  CRenameJob job;
  job.SetUp(dir, search, replace, options.remove ? 1 : 0, options.replaceAll ? 1 : 0);
  m_listing.Begin(dir, count, !options.quiet, !options.quiet && m_output.IsTerminal(OutStream::err),
                  m_terminal.TerminalColumns(OutStream::err));
  if (options.dryRun) {
    CDryRunMedium simulation;
    job.RunOver(simulation, m_listing);
  } else {
    CDiskMedium disk;
    job.RunRecorded(disk, m_listing);
  }
  // When the job throws, this line is skipped and ReportFileError ends the listing instead.
  m_listing.End();

  int32_t renamed = 0, failed = 0;
  job.GetCounts(&renamed, &failed);
  WriteResult(renamed, failed);
  if (options.dryRun && !options.quiet) {
    m_output.Write(OutStream::err, TextKind::program, std::string(kProgram) + "dry run: nothing was renamed\n");
  }
  // A refused journal outranks failed files: with three failures and a refused journal the status
  // is kExitFileError, not kExitSomeFailed.
  if (m_listing.JournalRefused()) return kExitFileError;
  return failed > 0 ? kExitSomeFailed : kExitDone;
}

// Writes the prefix, then the old and new path with a colon if a rename was under way, then the
// error's message. An error outside a rename puts the message straight after the prefix.
int CCommand::ReportFileError(const CFileException& error) {
  m_listing.End();
  m_output.Write(OutStream::err, TextKind::program, kProgram);
  CString oldPath, newPath;
  if (m_listing.RenameUnderWay(oldPath, newPath)) {
    m_listing.WriteRename(OutStream::err, oldPath, newPath);
    m_output.Write(OutStream::err, TextKind::program, ": ");
  }
  m_output.Write(OutStream::err, TextKind::messages, error.GetErrorMessage().str() + "\n");
  return kExitFileError;
}

void CCommand::WriteVersion() {
  // The macros must expand to string literals: they are joined with their neighbours at compile
  // time into one text.
  m_output.Write(OutStream::out, TextKind::program,
                 NOMVANE_ABOUT_LINE "\n"
                 "FileVersion     " NOMVANE_VERSION_TEXT "\n"
                 "ProductName     " NOMVANE_TITLE "\n"
                 "CompanyName     " NOMVANE_MAKER "\n"
                 "LegalCopyright  " NOMVANE_NOTICE "\n"
                 "Comments        " NOMVANE_COMMENTS "\n");
}

void CCommand::WriteResult(int32_t renamed, int32_t failed) {
  // The window's text is code page 932, and its fields count that code
  // page's bytes, which are also the columns a terminal gives its
  // characters: it is built there and converted for display.
  std::string renamedLabel, failedLabel, colon;
  // The labels are converted before formatting, not the finished line after it, because the
  // padding is worked out from their byte lengths.
  m_terminal.Recode(TextKind::program, TextKind::cp932, kRenamedLabel, renamedLabel);
  m_terminal.Recode(TextKind::program, TextKind::cp932, kFailedLabel, failedLabel);
  m_terminal.Recode(TextKind::program, TextKind::cp932, kResultColon, colon);
  const CString text = FormatResultText(renamedLabel.c_str(), failedLabel.c_str(), colon.c_str(), renamed, failed);
  m_output.Write(OutStream::out, TextKind::cp932, text.str() + "\n");
}
