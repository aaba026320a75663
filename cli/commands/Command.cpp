#include "Command.h"

#include "DiskMedium.h"
#include "DryRunMedium.h"
#include "File.h"
#include "FileFind.h"
#include "FolderCheck.h"
#include "FolderLock.h"
#include "history/Store.h"
#include "Journal.h"
#include "Mbcs.h"
#include "MatcherRefusal.h"
#include "Messages.h"
#include "Platform.h"
#include "PatternMatcher.h"
#include "RenameJob.h"
#include "Results.h"
#include "System.h"
#include "TargetFiles.h"

namespace {

// The command line's journal for a pass over `dir`: one of the folder's own
// (named by its identity) in the user's own place, so that passes over
// different folders run at once and no other user can reach it. False,
// with `fault` telling why, when there is no such place.
bool CommandJournal(const std::string& dir, CString& journal, CPlaceFault& fault) {
  CString place;
  if (!QueryJournalPlace(dir.c_str(), place, fault)) return false;
  const std::string identity = CFolderLock::Identity(dir.c_str());
  if (identity.empty()) {
    fault = {CPlaceFault::Kind::folderUnknown, dir, 0};
    return false;
  }
  journal = place + kOwnJournalPrefix + identity.c_str();
  return true;
}

}  // namespace

void CCommand::TellInterrupted() {
  Tell(TrNoop("interrupted: the rename under way was finished and nothing more is renamed; --undo takes back "
              "what was done"),
       {});
}

void CCommand::TellPlaceFault(const CPlaceFault& fault) {
  const MessageOperand path = PathOperand(fault.path);
  switch (fault.kind) {
    case CPlaceFault::Kind::foreign:
      Tell(TrNoop("'{1}' belongs to another user, who made it first where Nomvane keeps your own locks and "
                  "journals; nothing was renamed. Ask that user or an administrator to remove it"),
           {path});
      return;
    case CPlaceFault::Kind::notPrivate:
      Tell(TrNoop("'{1}', where Nomvane keeps your own locks and journals, is no folder that only you can enter (a "
                  "link, a file, or open to others); nothing was renamed. Remove it, and the next run makes it anew"),
           {path});
      return;
    case CPlaceFault::Kind::isTheFolder:
      Tell(TrNoop("the temporary folder '{1}' is the folder being renamed, and the journal would lie among its "
                  "files; nothing was renamed. Set TMP and TEMP to another folder"),
           {path});
      return;
    case CPlaceFault::Kind::folderUnknown:
      Tell(TrNoop("the folder '{1}' cannot be identified (was it removed or replaced?); nothing was renamed"), {path});
      return;
    case CPlaceFault::Kind::none:
    case CPlaceFault::Kind::unusable:
      break;
  }
  Tell(TrNoop("Nomvane's place for your own locks and journals cannot be made or opened at '{1}' ({2}); nothing "
              "was renamed"),
       {path, ProgramOperand(SystemErrorText(fault.error))});
}

int CCommand::Refuse(const char* message, const std::vector<MessageOperand>& operands, bool usage) {
  m_output.Write(OutStream::err, TextKind::program, kProgramPrefix);
  m_output.WriteMessage(OutStream::err, Tr(message), operands);
  m_output.Write(OutStream::err, TextKind::program, "\n");
  if (usage) m_output.Write(OutStream::err, TextKind::program, UsageText());
  return kExitRefused;
}

bool CCommand::NameText(const CommandArgument& operand, const char* refusal, bool convert, std::string& text,
                        int& status) {
  text = operand.text;
  bool converted = operand.convertible;
  if (converted && convert && m_terminal.ArgumentsAreConverted()) {
    converted = m_terminal.Recode(TextKind::arguments, TextKind::names, operand.text, text);
  }
  if (!converted) {
    status = Refuse(refusal, {ArgumentOperand(operand.text), ProgramOperand(m_terminal.NamesCharsetName())}, false);
  }
  return converted;
}

int CCommand::Run(const std::vector<CommandArgument>& args) {
  CommandOptions options;
  UsageError usageError;
  if (!ParseOptions(args, options, usageError)) {
    return Refuse(usageError.message, {ArgumentOperand(usageError.operand)}, true);
  }
  if (options.help) {
    m_lostOutput = TrNoop("standard output could not be written: the help was not shown");
    m_output.Write(OutStream::out, TextKind::program, HelpText());
    return kExitDone;
  }
  if (options.version) {
    m_lostOutput = TrNoop("standard output could not be written: the version was not shown");
    WriteVersion(m_output);
    return kExitDone;
  }
  std::string refusal;
  if (!m_terminal.ChooseNameEncoding(options.encoding, refusal)) {
    return Refuse("{1}", {ProgramOperand(refusal)}, false);
  }
  m_json = options.json;
  if (m_json) m_listing.ChooseJson();
  if (options.history) return RunHistory();
  // What killed runs left of their own (not of the user's folders) goes
  // before anything else takes a lock.
  RemoveLeftOverLocksAndJournals();
  if (options.undo || options.redo) return RunUndo(options);

  // The window's checks, in its order; the first fault is the only one told.
  const std::vector<CommandArgument>& operands = options.operands;
  int status = kExitRefused;
  std::string dir, search, replace;
  if (operands.empty() || operands[0].text.empty()) {
    return Refuse(TrNoop("no folder given: DIR names the folder whose files are renamed"), {}, true);
  }
  // The directory is taken as given where paths are bytes: only the names
  // in it are in the names' character set. Its trailing separators go, a
  // root stays one.
  if (!NameText(operands[0], TrNoop("the folder '{1}' cannot be written in {2}"), m_terminal.PathsAreNames(), dir,
                status)) {
    return status;
  }
  dir = FolderForPass(dir);
  const MessageOperand dirOperand = ArgumentOperand(operands[0].text);
  const FolderCheck folder = CheckFolder(dir);
  switch (folder.state) {
    case FolderState::missing:
      return Refuse(TrNoop("the folder '{1}' does not exist"), {dirOperand}, false);
    case FolderState::notFolder:
      return Refuse(TrNoop("'{1}' is not a folder"), {dirOperand}, false);
    case FolderState::unreadable:
      return Refuse(TrNoop("the folder '{1}' cannot be read: {2}"), {dirOperand, ProgramOperand(Tr(folder.reason))},
                    false);
    case FolderState::folder:
      break;
  }
  // Renaming its lock files would let two passes over one folder meet no
  // more.
  if (IsOwnPlace(dir.c_str())) {
    return Refuse(TrNoop("'{1}' is Nomvane's own folder of locks and journals; its files are not renamed"),
                  {dirOperand}, false);
  }
  if (options.fromList) {
    if (!ReadList(options, status)) return status;
  } else if (operands.size() < 2 || operands[1].text.empty()) {
    return Refuse(TrNoop("no search text given: SEARCH is the text that each name loses"), {}, true);
  } else if (!NameText(operands[1], TrNoop("the search text '{1}' cannot be written in {2}"), true, search, status)) {
    return status;
  }
  if (!options.remove && !options.fromList) {
    if (operands.size() < 3 || operands[2].text.empty()) {
      return Refuse(TrNoop("no replacement given: REPLACEMENT is what SEARCH becomes (--remove takes none)"), {},
                    true);
    }
    if (!NameText(operands[2], TrNoop("the replacement '{1}' cannot be written in {2}"), true, replace, status)) {
      return status;
    }
  }
  // A new name is a name in DIR, never a path: a literal replacement with a
  // separator would make every new name one (--recursive says so itself);
  // a pattern's computed name with one fails its file in the pass.
  if (!options.regex && !options.recursive && HoldsPathSeparator(replace)) {
    return Refuse(TrNoop("the replacement cannot hold a path separator: a new name is a name in DIR, not a path into "
                         "another folder"),
                  {}, false);
  }
  if (!ChooseFiles(options, status)) return status;
  // A pattern, or a search without regard to letter case, is compiled here:
  // a fault in it or in the groups the replacement names refuses the pass
  // before any file is looked at.
  CPatternMatcher matcher;
  const bool matching = options.regex || options.ignoreCase;
  if (matching && !CompileMatcher(options, search, replace, matcher, status)) return status;
  if (options.regex) {
    m_pattern = &matcher;
    m_firstNumber = options.start;
  }
  if (options.recursive) return RunTree(options, dir, search, replace, matching ? &matcher : nullptr);
  // A list names its own files: the bar counts its lines.
  const int count = options.fromList ? CountNameListLines(m_listText) : CountTargetFiles(dir, m_selection.get());
  if (count == 0 && !options.fromList) {
    return Refuse(TrNoop("the folder '{1}' holds no file to rename (hidden files and folders are left alone)"),
                  {dirOperand}, false);
  }

  CRenameJob job;
  job.SetUp(dir, search, replace, options.remove ? 1 : 0, options.replaceAll ? 1 : 0);
  if (matching) job.SetMatcher(&matcher);
  m_listing.Begin(dir, count, !options.quiet, !options.quiet && m_output.IsTerminal(OutStream::err),
                  m_terminal.TerminalColumns(OutStream::err));
  PassOutcome outcome = PassOutcome::done;
  try {
    outcome = RunPass(job, options, nullptr);
  } catch (const CHistoryRefusal& unrecorded) {
    return ReportHistoryRefusal(unrecorded, true);
  }
  m_listing.End();
  if (m_list.error != NameListError::none) return RefuseList(options);
  if (options.noHistory && !options.dryRun && !options.quiet) {
    m_output.Write(OutStream::err, TextKind::program,
                   std::string(kProgramPrefix) + Tr("--no-history: this pass is not recorded and cannot be undone") + "\n");
  }

  int32_t renamed = 0, failed = 0;
  job.GetCounts(&renamed, &failed);
  WriteCounts(m_output, m_terminal, m_json, renamed, failed);
  if (renamed == 0 && failed == 0 && !options.quiet && !options.fromList) HintAtNameEncoding(dir);
  if (options.dryRun && !options.quiet) {
    m_output.Write(OutStream::err, TextKind::program, std::string(kProgramPrefix) + Tr("dry run: nothing was renamed") + "\n");
  }
  if (outcome == PassOutcome::stopped) return kExitInterrupted;
  if (outcome != PassOutcome::done || m_takeBackFailed) return kExitFileError;
  return failed > 0 ? kExitSomeFailed : kExitDone;
}

void CCommand::HintAtNameEncoding(const std::string& dir) {
  // No name matched: when names are not in the names' character set but
  // would be code page 932, the user has most likely a folder from a
  // Japanese Windows and the default encoding.
  CFileFind find;
  if (!find.FindFile(CString(dir) + kPathSeparator + "*.*")) return;
  int foreign = 0;
  std::string utf8;
  for (bool more = true; more;) {
    more = find.FindNext();
    if (!IsTargetFile(find)) continue;
    const std::string name = find.GetFileName().str();
    if (!m_terminal.Recode(TextKind::names, TextKind::utf8, name, utf8) &&
        m_terminal.Recode(TextKind::cp932, TextKind::utf8, name, utf8)) {
      ++foreign;
    }
  }
  if (foreign == 0) return;
  m_output.Write(OutStream::err, TextKind::program, kProgramPrefix);
  m_output.WriteMessage(OutStream::err,
                        Tr("no name held the search text, and {1} names are not valid {2} but are valid code page "
                           "932, as names from a Japanese Windows are: try --name-encoding cp932"),
                        {ProgramOperand(std::to_string(foreign)), ProgramOperand(m_terminal.NamesCharsetName())});
  m_output.Write(OutStream::err, TextKind::program, "\n");
}

PassOutcome CCommand::RunPass(CRenameJob& job, const CommandOptions& options, CHistoryRun* run,
                              const CHeldFolder* held) {
  CPassObserver none;
  CPassObserver& seam = m_testSeam ? *m_testSeam : none;
  PassOutcome outcome = PassOutcome::journalUnplaceable;
  CPlaceFault fault;
  if (!CommandJournal(job.m_strDir.str(), job.m_strJournal, fault)) {
    // Nothing listed, nothing renamed: told below as the journal's refusal.
  } else if (options.dryRun) {
    CDryRunMedium simulation;
    simulation.HoldAs(held);
    outcome = RunPlan(job, simulation, seam, options);
  } else if (options.noHistory) {
    CDiskMedium disk(CDiskMedium::Journal::own);
    disk.HoldAs(held);
    outcome = RunPlan(job, disk, seam, options);
  } else {
    // Write first: each rename is recorded before anything else hears of
    // it, and none is made whose record could not be written (the refusal
    // leaves by CHistoryRefusal); a case-only rename as the plan's cycle
    // of one, through a stand-in, its two steps recorded.
    CDiskMedium disk(CDiskMedium::Journal::own);
    disk.HoldAs(held);
    CHistoryOptions record;
    record.writeFirst = true;
    record.encoding = EncodingName(options.encoding);
    record.run = run;
    // --atomic finds its entry by the run's number, to take it back.
    CHistoryRun atomicRun;
    atomicRun.root = job.m_strDir;
    if (options.atomic && !run) record.run = &atomicRun;
    bool tookBack = false;
    CHistoryWriter history(CHistorySubject{job.m_strDir, job.m_strSearch, job.m_strReplace, job.m_bReplaceAll != 0},
                           record);
    CObserverPair steps(history, seam);
    CTakeBack takeBack;
    if (options.atomic) {
      takeBack = [&](bool refused, bool anyMade) {
        tookBack = anyMade;
        return TakeBack(history, *record.run, disk, job.m_strDir, seam, refused, anyMade);
      };
    }
    outcome = RunPlan(job, disk, steps, options, takeBack);
    history.Finish();
    // A run of its own prunes the history once (the take-back's undo did).
    if (record.run == &atomicRun && !tookBack) PruneHistory();
  }
  m_listing.HideBar();
  // A refused pass renamed nothing; the counts still follow, as the
  // window's result box follows its refusal's box.
  if (outcome == PassOutcome::busy) {
    Tell(TrNoop("another copy of Nomvane is running a pass over '{1}'; nothing was renamed. Run again when it has "
                "finished"),
         {ArgumentOperand(job.m_strDir.str())});
  } else if (outcome == PassOutcome::stopped) {
    TellInterrupted();
  } else if (outcome != PassOutcome::done) {
    // The journal was placed, so its folder's lock, or the journal itself,
    // could not be had: the lock tells why when it was the lock.
    if (fault.kind == CPlaceFault::Kind::none) {
      CFolderLock lock;
      if (lock.TryAcquire(job.m_strDir) == CFolderLock::Take::unplaceable) fault = lock.Fault();
    }
    if (fault.kind == CPlaceFault::Kind::none) {
      Tell(TrNoop("the journal of renamed files cannot be made at '{1}'; nothing was renamed. Make the temporary "
                  "directory writable, or choose another one"),
           {ArgumentOperand(job.m_strJournal.str())});
    } else {
      TellPlaceFault(fault);
    }
  }
  m_listing.ShowBar();
  return outcome;
}

bool CCommand::CompileMatcher(const CommandOptions& options, const std::string& search, const std::string& replace,
                              CPatternMatcher& matcher, int& status) {
  PassRefusal refusal;
  if (CompilePassMatcher(options, search, replace, m_terminal.NamesCharsetName(), matcher, refusal)) return true;
  status = Refuse(refusal.message, refusal.operands, false);
  return false;
}

int CCommand::ReportHistoryRefusal(const CHistoryRefusal& refusal, bool pass) {
  m_listing.End();
  m_output.Write(OutStream::err, TextKind::program, kProgramPrefix);
  m_listing.WriteRename(OutStream::err, refusal.OldPath(), refusal.NewPath());
  static const char* const kWhy[] = {
      TrNoop(": not renamed: no folder of your own can hold the history"),
      TrNoop(": not renamed: no file can be created in the history folder '{1}'"),
      TrNoop(": not renamed: the history in '{1}' has no room for its record: free space on its disk"),
      TrNoop(": not renamed: the rename is not directly in the pass's folder"),
      TrNoop(": not renamed: the file's identity cannot be read for the history"),
  };
  m_output.WriteMessage(OutStream::err, Tr(kWhy[refusal.Reason()]), {NameOperand(refusal.Where().str())});
  // An undo or redo is never run without its record: no option to name.
  m_output.Write(OutStream::err, TextKind::program,
                 std::string("; ") +
                     (pass ? Tr("nothing more is renamed (--no-history renames without a history)")
                           : Tr("nothing more is moved")) +
                     "\n");
  return kExitFileError;
}

int CCommand::ReportFileError(const CFileException& error) {
  RemoveLeftOverLocksAndJournals();
  m_listing.End();
  m_output.Write(OutStream::err, TextKind::program, kProgramPrefix);
  CString oldPath, newPath;
  if (m_listing.RenameUnderWay(oldPath, newPath)) {
    m_listing.WriteRename(OutStream::err, oldPath, newPath);
    m_output.Write(OutStream::err, TextKind::program, ": ");
  }
  WriteFileErrorKind(m_output, error);
  return kExitFileError;
}
