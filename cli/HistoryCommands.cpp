// --undo and --history: the recorded passes, listed, and the last one over a
// directory undone.

#include <ctime>
#include <string>
#include <vector>

#include "Command.h"
#include "History.h"
#include "Messages.h"
#include "System.h"
#include "Undo.h"

namespace {

const char kProgram[] = "nomvane-cli: ";

// The fraction of a second is dropped, so 1999 milliseconds count as second 1. The text stays "?"
// when the time cannot be converted.
std::string LocalTime(int64_t milliseconds) {
  const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
  char text[32] = "?";
  if (const std::tm* local = std::localtime(&seconds)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
  return text;
}

// Returns the untranslated text, which RunUndo passes through Tr, or null for a step that needs no
// remark. Having a remark does not decide how a step is counted: RunUndo asks IsUndone for that.
const char* WhyNotUndone(CUndoStep::Outcome outcome) {
  switch (outcome) {
    case CUndoStep::gone:
      return TrNoop("not undone: the file is gone");
    case CUndoStep::changed:
      return TrNoop("not undone: the file under the new name is another one, or it changed");
    case CUndoStep::taken:
      return TrNoop("not undone: the old name is taken now");
    case CUndoStep::refused:
      return TrNoop("not undone: the rename is refused");
    case CUndoStep::alreadyBack:
      return TrNoop("already under its old name");
    case CUndoStep::undone:
      break;
  }
  return nullptr;
}

}  // namespace

// Picks one recorded pass, lets UndoPass work through all its steps, and only then reports them
// from the returned outcomes. Nothing is listed while the files are being moved.
int CCommand::RunUndo(const CommandOptions& options) {
  CString dirKey;
  // Without an operand the key stays empty, which asks PassToUndo for a pass without naming a
  // directory.
  if (!options.operands.empty()) dirKey = options.operands[0].text;
  CString historyDir;
  // Asked before reading, so that a history that cannot be reached is a file error and is not
  // mistaken for one with no pass to undo.
  if (!QueryHistoryDirectory(historyDir)) {
    m_output.Write(OutStream::err, TextKind::program, std::string(kProgram) + Tr("the history cannot be read") + "\n");
    return kExitFileError;
  }
  const std::vector<CHistoryPass> passes = ReadHistory();
  const CHistoryPass* pass = PassToUndo(passes, dirKey);
  if (!pass) {
    m_output.Write(OutStream::err, TextKind::program, kProgram);
    if (dirKey.IsEmpty()) {
      m_output.Write(OutStream::err, TextKind::program, Tr("no pass to undo in the history"));
    } else {
      // The directory is quoted as an argument, since it is what the user typed; the announcement
      // further down takes it from the record and writes it as a name.
      m_output.WriteMessage(OutStream::err, Tr("no pass to undo over '{1}' in the history"),
                            {ArgumentOperand(dirKey.str())});
    }
    m_output.Write(OutStream::err, TextKind::program, "\n");
    return kExitRefused;
  }

  if (!options.quiet) {
    m_output.Write(OutStream::err, TextKind::program, kProgram);
    // Announced on the error stream, which leaves the output stream to the steps and their totals.
    m_output.WriteMessage(OutStream::err,
                          options.dryRun ? Tr("would undo the {1} of {2} over {3}") : Tr("undoing the {1} of {2} over {3}"),
                          {ProgramOperand(pass->kind.str()), ProgramOperand(LocalTime(pass->time)),
                           NameOperand(pass->dir.str())});
    m_output.Write(OutStream::err, TextKind::program, "\n");
  }
  // No count and both display switches off: the listing serves here only for its WriteRename.
  m_listing.Begin(pass->dir, 0, false, false, 0);
  // A plain base observer, unrelated to the quiet option; the lines come from the returned steps
  // instead.
  CPassObserver quiet;
  // A dry run returns steps as well, so the loop below reports both cases alike.
  const std::vector<CUndoStep> steps = UndoPass(*pass, options.dryRun, quiet);
  int undone = 0, notUndone = 0;
  bool refused = false;
  for (const CUndoStep& step : steps) {
    if (IsUndone(step.outcome)) {
      ++undone;
    } else {
      ++notUndone;
    }
    refused = refused || step.outcome == CUndoStep::refused;
    // Skipped only after the counting, so a quiet undo still gets its totals and exit status
    // right.
    if (options.quiet) continue;
    m_listing.WriteRename(OutStream::out, step.from, step.to);
    const char* why = WhyNotUndone(step.outcome);
    m_output.Write(OutStream::out, TextKind::program, why ? std::string(": ") + Tr(why) : std::string());
    // Only a refused step has its error text shown, written as its own kind because it is not the
    // program's wording.
    if (step.outcome == CUndoStep::refused) {
      m_output.Write(OutStream::out, TextKind::program, " (");
      m_output.Write(OutStream::out, TextKind::messages, step.error.str());
      m_output.Write(OutStream::out, TextKind::program, ")");
    }
    m_output.Write(OutStream::out, TextKind::program, "\n");
  }
  m_output.WriteMessage(OutStream::out, Tr("undone {1}, not undone {2}\n"),
                        {ProgramOperand(std::to_string(undone)), ProgramOperand(std::to_string(notUndone))});
  if (options.dryRun && !options.quiet) {
    m_output.Write(OutStream::err, TextKind::program, std::string(kProgram) + Tr("dry run: nothing was renamed") + "\n");
  }
  // One refused step gives kExitFileError whatever the others did; if the only trouble is a file
  // that is gone, the status is kExitSomeFailed.
  if (refused) return kExitFileError;
  return notUndone > 0 ? kExitSomeFailed : kExitDone;
}

int CCommand::RunHistory() {
  CString historyDir;
  if (!QueryHistoryDirectory(historyDir)) {
    m_output.Write(OutStream::err, TextKind::program, std::string(kProgram) + Tr("the history cannot be read") + "\n");
    return kExitFileError;
  }
  const std::vector<CHistoryPass> passes = ReadHistory();
  for (const CHistoryPass& pass : passes) {
    // A pass that never ended has no final count to rely on, so its recorded renames are counted:
    // three records show as "renamed 3".
    const int renamed = pass.ended ? pass.renamed : static_cast<int>(pass.renames.size());
    // "not ended" is tested first, so `complete` matters only for a pass that ended. This IsUndone
    // is the overload that needs the whole list besides the pass.
    std::string line = LocalTime(pass.time) + "  " + pass.kind.str() + "  renamed " + std::to_string(renamed) +
                       "  failed " + std::to_string(pass.failed) + "  " +
                       (!pass.ended ? "not ended" : pass.complete ? "complete" : "incomplete") +
                       (IsUndone(passes, pass) ? "  undone" : "") + "  ";
    m_output.Write(OutStream::out, TextKind::program, line);
    // Directory, search text and replacement go through WriteName one at a time, apart from the
    // program's own text, since they are in the names' encoding.
    m_output.WriteName(OutStream::out, pass.dir.str());
    m_output.Write(OutStream::out, TextKind::program, "  ");
    m_output.WriteName(OutStream::out, pass.search.str());
    m_output.Write(OutStream::out, TextKind::program, " -> ");
    m_output.WriteName(OutStream::out, pass.replace.str());
    m_output.Write(OutStream::out, TextKind::program, "\n");
  }
  // The summary goes to the error stream, leaving one line per pass on the output stream for other
  // programs to read. An empty history writes just this summary, with 0, and still returns
  // kExitDone.
  m_output.Write(OutStream::err, TextKind::program, kProgram);
  m_output.WriteMessage(OutStream::err, Tr("recorded passes: {1}, in {2}\n"),
                        {ProgramOperand(std::to_string(passes.size())), ArgumentOperand(historyDir.str())});
  return kExitDone;
}
