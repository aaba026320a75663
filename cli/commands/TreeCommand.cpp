// --recursive: the tree's folders found first (Walk.h), in natural order,
// each folder before the folders under it; then each folder, held as the
// run reaches it from DIR (never through a link), has its files planned
// and renamed as one pass of its own, exactly the planned pass of a single
// folder (its journal, its lock, its counts, its record in the history),
// listed and counted as one run.

#include <algorithm>
#include <string>
#include <vector>

#include "Command.h"

#include "FolderLock.h"
#include "FolderCheck.h"
#include "Glob.h"
#include "history/Store.h"
#include "Mbcs.h"
#include "Messages.h"
#include "Platform.h"
#include "RenameJob.h"
#include "Results.h"
#include "TargetFiles.h"
#include "Walk.h"

namespace {

const char* WhyUnreadable(WalkError error) {
  switch (error) {
    case WalkError::denied:
      return TrNoop("permission denied");
    case WalkError::gone:
    case WalkError::link:
      return TrNoop("it is gone, or no folder any more");
    case WalkError::other:
      break;
  }
  return TrNoop("the system refuses to list it");
}

// Whether the folder at `parts` lies below the one at `above`.
bool IsBelow(const std::vector<CString>& parts, const std::vector<CString>& above) {
  return above.size() < parts.size() && std::equal(above.begin(), above.end(), parts.begin());
}

}  // namespace

MessageOperand CCommand::FolderOperand(const CString& dir, const std::vector<CString>& parts) const {
  if (parts.empty()) return ArgumentOperand(dir.str());
  // Each folder's name with a name's escapes; the separators as themselves.
  std::string shown;
  for (const CString& part : parts) {
    if (!shown.empty()) shown += kPathSeparator;
    shown += DisplayText(m_terminal, TextKind::names, part.str(), true);
  }
  return {TextKind::utf8, shown, false};
}

void CCommand::Tell(const char* message, const std::vector<MessageOperand>& operands) {
  m_output.Write(OutStream::err, TextKind::program, kProgramPrefix);
  m_output.WriteMessage(OutStream::err, Tr(message), operands);
  m_output.Write(OutStream::err, TextKind::program, "\n");
}

bool CCommand::ChooseFiles(const CommandOptions& options, int& status) {
  if (!options.hidden && !options.dirs && options.includes.empty() && options.excludes.empty()) return true;
  auto selection = std::make_unique<CFileSelection>(options.hidden, options.dirs);
  for (const CommandArgument& pattern : options.includes) {
    std::string text;
    if (!NameText(pattern, TrNoop("the pattern '{1}' cannot be written in {2}"), true, text, status)) return false;
    selection->Include(text);
  }
  for (const CommandArgument& pattern : options.excludes) {
    std::string text;
    if (!NameText(pattern, TrNoop("the pattern '{1}' cannot be written in {2}"), true, text, status)) return false;
    selection->Exclude(text);
  }
  m_selection = std::move(selection);
  return true;
}

int CCommand::RunTree(const CommandOptions& options, const CString& dir, const CString& search,
                      const CString& replace, const CNameMatcher* matcher) {
  // A new name holding a separator would name a file in another folder,
  // which the run may pass over after this one: the file would be renamed
  // a second time. Refused even where a pattern's replacement is no
  // literal name.
  if (HoldsPathSeparator(replace.str())) {
    return Refuse(TrNoop("with --recursive the replacement cannot hold a path separator: the file would move into "
                         "another folder of the run"),
                  {}, false);
  }
  CWalkRule rule;
  rule.maxDepth = options.maxDepth;
  rule.hidden = options.hidden;
  rule.sort = options.sort;
  rule.reverse = options.reverse;
  std::vector<CWalkItem> items = WalkTree(dir, rule);
  // Nomvane's own folders of locks and journals are no folders of the
  // user's to rename in.
  for (CWalkItem& item : items) {
    if (item.kind == CWalkItem::folder && IsOwnPlace(item.path)) item.kind = CWalkItem::ownPlace;
  }

  // What the walk passes over is told first, before any file is renamed.
  int total = 0;
  bool leftAlone = false;
  for (const CWalkItem& item : items) {
    if (item.kind == CWalkItem::folder) {
      total += CountTargetFiles(item.path, m_selection.get());
    } else if (item.kind == CWalkItem::unreadable) {
      leftAlone = true;
      Tell(TrNoop("{1}: this folder cannot be read ({2}); its files are left alone"),
           {FolderOperand(dir, item.parts), ProgramOperand(Tr(WhyUnreadable(item.error)))});
    } else if (item.kind == CWalkItem::ownPlace) {
      Tell(TrNoop("{1}: Nomvane's own folder of locks and journals; passed over"), {FolderOperand(dir, item.parts)});
    } else {
      Tell(TrNoop("{1}: the same folder as {2}, met before; passed over"),
           {FolderOperand(dir, item.parts), FolderOperand(dir, item.firstParts)});
    }
  }
  if (total == 0) {
    return Refuse(TrNoop("the folder '{1}' and the folders under it hold no file to rename"),
                  {ArgumentOperand(dir.str())}, false);
  }

  m_listing.Begin(dir, total, !options.quiet, !options.quiet && m_output.IsTerminal(OutStream::err),
                  m_terminal.TerminalColumns(OutStream::err));
  int32_t renamed = 0, failed = 0;
  bool refused = false;
  bool interrupted = false;
  // Every folder's pass is recorded in one run, which --undo takes whole.
  CHistoryRun run;
  run.root = dir;
  // The order of the folders' passes: the walk's; with --dirs each folder
  // after every folder under it, as its pass renames those, and their
  // listings kept and written in the walk's order at the end.
  std::vector<size_t> order;
  std::vector<size_t> waiting;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != CWalkItem::folder) continue;
    if (!options.dirs) {
      order.push_back(i);
      continue;
    }
    while (!waiting.empty() && !IsBelow(items[i].parts, items[waiting.back()].parts)) {
      order.push_back(waiting.back());
      waiting.pop_back();
    }
    waiting.push_back(i);
  }
  order.insert(order.end(), waiting.rbegin(), waiting.rend());
  std::vector<std::string> listings(options.dirs ? items.size() : 0);
  const auto keepListing = [&](size_t index) {
    if (!options.dirs) return;
    listings[index] = m_output.TakeHeldOut();
    m_output.HoldOut(false);
  };
  const auto writeListings = [&] {
    for (const std::string& listing : listings) m_output.WriteHeldOut(listing);
    listings.clear();
  };
  CTreeHolds holds(dir);
  for (const size_t index : order) {
    const CWalkItem& item = items[index];
    const CHeldFolder* held = holds.Hold(item);
    if (!held) {
      leftAlone = true;
      m_listing.HideBar();
      Tell(TrNoop("{1}: this folder was moved or replaced during the run; its files are left alone"),
           {FolderOperand(dir, item.parts)});
      m_listing.ShowBar();
      continue;
    }
    CRenameJob job;
    job.SetUp(item.path, search, replace, options.remove ? 1 : 0, options.replaceAll ? 1 : 0);
    job.SetMatcher(matcher);
    m_listing.SetFolder(item.parts, item.path);
    PassOutcome outcome = PassOutcome::done;
    if (options.dirs) m_output.HoldOut(true);
    try {
      outcome = RunPass(job, options, &run, held);
    } catch (const CHistoryRefusal& unrecorded) {
      keepListing(index);
      writeListings();
      return ReportHistoryRefusal(unrecorded, true);
    }
    keepListing(index);
    int32_t folderRenamed = 0, folderFailed = 0;
    job.GetCounts(&folderRenamed, &folderFailed);
    renamed += folderRenamed;
    failed += folderFailed;
    // Ctrl-C ends the run here; a journal that cannot be placed (or is
    // held) refuses every later folder as well: the run ends with what it
    // has done.
    if (outcome == PassOutcome::stopped) {
      interrupted = true;
      break;
    }
    if (outcome != PassOutcome::done) {
      refused = true;
      break;
    }
  }
  writeListings();
  // Once for the whole run: its writers share it and leave this to it.
  FinishRun(run);
  m_listing.End();

  WriteCounts(m_output, m_terminal, m_json, renamed, failed);
  if (options.noHistory && !options.dryRun && !options.quiet) {
    m_output.Write(OutStream::err, TextKind::program,
                   std::string(kProgramPrefix) + Tr("--no-history: this pass is not recorded and cannot be undone") + "\n");
  }
  if (options.dryRun && !options.quiet) {
    m_output.Write(OutStream::err, TextKind::program, std::string(kProgramPrefix) + Tr("dry run: nothing was renamed") + "\n");
  }
  if (interrupted) return kExitInterrupted;
  if (refused) return kExitFileError;
  return failed > 0 || leftAlone ? kExitSomeFailed : kExitDone;
}
