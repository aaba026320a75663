// --recursive: the tree's folders found first (Walk.h), in natural order,
// each folder before the folders under it; then each folder, held as the
// run reaches it from DIR (never through a link), has its files planned
// and renamed as one pass of its own, exactly the planned pass of a single
// folder (its journal, its lock, its counts, its record in the history),
// listed and counted as one run.

#include <algorithm>
#include <map>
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
#include "System.h"
#include "TargetFiles.h"
#include "plan/NaturalOrder.h"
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

MessageOperand CCommand::RunPathOperand(const CString& name) const {
  std::string shown;
  for (const CString& part : m_atomicTree.parts) {
    shown += DisplayText(m_terminal, TextKind::names, part.str(), true);
    shown += kPathSeparator;
  }
  return {TextKind::utf8, shown + DisplayText(m_terminal, TextKind::names, name.str(), true), false};
}

void CCommand::ListTakenBackElsewhere(const std::vector<CWalkItem>& items) {
  // The take-back's steps by the folder's real path, as the history
  // recorded it; each file followed from the name the run gave it to the
  // name it has now (a stand-in's two steps are one file's).
  std::map<std::string, std::vector<const CUndoStep*>> byFolder;
  for (const CUndoStep& step : m_atomicTree.elsewhere) byFolder[step.dir.str()].push_back(&step);
  const CNaturalOrder natural(ResolvedCharRule());
  for (const CWalkItem& item : items) {
    if (item.kind != CWalkItem::folder) continue;
    CString real;
    if (!RealDirectoryPath(item.path, real)) continue;
    const auto steps = byFolder.find(real.str());
    if (steps == byFolder.end()) continue;
    const size_t skip = static_cast<size_t>(real.GetLength()) + 1;
    const auto nameIn = [skip](const CString& path) {
      return CString(path.str().substr(std::min(skip, path.str().size())));
    };
    // Where a file stands now, and the name the run gave it.
    std::map<std::string, CString> given;
    std::vector<std::pair<const CUndoStep*, CString>> kept;
    for (const CUndoStep* step : steps->second) {
      const CString from = nameIn(step->from);
      const auto at = given.find(from.str());
      const CString name = at == given.end() ? from : at->second;
      if (at != given.end()) given.erase(at);
      if (IsDone(step->outcome)) {
        given[nameIn(step->to).str()] = name;
      } else {
        kept.emplace_back(step, name);
      }
    }
    std::vector<std::pair<CString, CString>> back;
    back.reserve(given.size());
    for (const auto& file : given) back.emplace_back(CString(file.first), file.second);
    std::sort(back.begin(), back.end(), [&natural](const auto& a, const auto& b) { return natural(a.first, b.first); });
    m_listing.SetFolder(item.parts, item.path);
    const auto pathOf = [&item](const CString& name) { return item.path + kPathSeparator + name; };
    const MessageOperand reason = ProgramOperand(SystemErrorText(m_atomicTree.reason));
    for (const auto& file : back) {
      if (m_atomicTree.interrupted) {
        m_listing.ListFailure(pathOf(file.first), pathOf(file.second), "taken_back",
                              TrNoop("failed: taken back (--atomic), as the pass was interrupted"), {});
      } else {
        m_listing.ListFailure(pathOf(file.first), pathOf(file.second), "taken_back",
                              TrNoop("failed: taken back (--atomic), as renaming '{1}' was refused: {2}"),
                              {m_atomicTree.cause, reason});
      }
    }
    for (const auto& file : kept) {
      const CUndoStep& step = *file.first;
      std::string why = Tr(WhyNotMoved(step.outcome, CStackMove::undo));
      if (step.outcome == CUndoStep::refused) why += " (" + SystemErrorText(step.osError) + ")";
      const CString now = nameIn(step.from);
      m_listing.ListFailure(pathOf(nameIn(step.to)), pathOf(file.second), "not_taken_back",
                            TrNoop("failed: it keeps the name '{1}': {2}; --undo finishes taking it back"),
                            {NameOperand(now.str()), ProgramOperand(why)});
    }
  }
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
      if (!leftAlone) m_atomicTree.first = FolderOperand(dir, item.parts);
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
  std::vector<std::string> listings;
  const auto keepListing = [&](size_t index) {
    if (!options.dirs) return;
    listings[index] = m_output.TakeHeldOut();
    m_output.HoldOut(false);
  };
  const auto writeListings = [&] {
    for (const std::string& listing : listings) m_output.WriteHeldOut(listing);
    listings.clear();
  };
  // Each folder's pass in that order, `how` it is asked for; false when
  // the history stopped the run (`status` then says how it ends).
  int status = kExitDone;
  const auto passEach = [&](const CommandOptions& how) {
    listings.assign(options.dirs ? items.size() : 0, std::string());
    CTreeHolds holds(dir);
    for (const size_t index : order) {
      const CWalkItem& item = items[index];
      const CHeldFolder* held = holds.Hold(item);
      if (!held) {
        if (!leftAlone) m_atomicTree.first = FolderOperand(dir, item.parts);
        leftAlone = true;
        if (m_atomicTree.checking) continue;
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
      m_atomicTree.parts = item.parts;
      PassOutcome outcome = PassOutcome::done;
      if (options.dirs) m_output.HoldOut(true);
      try {
        outcome = RunPass(job, how, &run, held);
      } catch (const CHistoryRefusal& unrecorded) {
        keepListing(index);
        writeListings();
        status = ReportHistoryRefusal(unrecorded, true);
        return false;
      }
      keepListing(index);
      int32_t folderRenamed = 0, folderFailed = 0;
      job.GetCounts(&folderRenamed, &folderFailed);
      renamed += folderRenamed;
      failed += folderFailed;
      // Ctrl-C ends the run here; a journal that cannot be placed (or is
      // held) refuses every later folder as well: the run ends with what it
      // has done. --atomic: a pass that took the run back ends it.
      if (outcome == PassOutcome::stopped) {
        interrupted = true;
        break;
      }
      if (outcome != PassOutcome::done) {
        refused = true;
        break;
      }
      if (m_atomicTree.stopped) break;
    }
    writeListings();
    return true;
  };
  CommandOptions how = options;
  if (options.atomic) {
    // All or nothing for the whole run: every folder planned first, as a
    // dry run that lists nothing; when a file fails anywhere, every folder
    // is listed as its dry run, nothing renamed.
    const bool walkLeftAlone = leftAlone;
    m_atomicTree.on = true;
    m_atomicTree.checking = true;
    m_listing.Begin(dir, total, false, false, 0);
    CommandOptions plans = options;
    plans.dryRun = true;
    plans.quiet = true;
    const bool checked = passEach(plans);
    m_atomicTree.checking = false;
    if (!checked) return status;
    // A folder left alone (unreadable, or moved) fails the run as a file
    // that fails does.
    const bool folderLost = leftAlone;
    renamed = failed = 0;
    refused = interrupted = false;
    leftAlone = walkLeftAlone;
    if (m_atomicTree.failures > 0 || folderLost) {
      m_atomicTree.failing = true;
      how.dryRun = true;
    }
  }
  m_listing.Begin(dir, total, !options.quiet, !options.quiet && m_output.IsTerminal(OutStream::err),
                  m_terminal.TerminalColumns(OutStream::err));
  if (!passEach(how)) return status;
  if (m_atomicTree.stopped) {
    // Every file of the run is not renamed: the other folders' files, which
    // were listed as renamed, are listed again as taken back.
    ListTakenBackElsewhere(items);
    failed += renamed;
    renamed = 0;
  }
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
  if (m_atomicTree.failing && m_atomicTree.failures == 0) {
    Tell(TrNoop("--atomic: no file is renamed, as the folder '{1}' is left alone"), {m_atomicTree.first});
  } else if (m_atomicTree.failing) {
    Tell(TrNoop("--atomic: no file is renamed, as {1} of {2} files fail"),
         {ProgramOperand(std::to_string(m_atomicTree.failures)), ProgramOperand(std::to_string(failed))});
  } else if (m_atomicTree.stopped && m_takeBackFailed) {
    Tell(TrNoop("--atomic: not every rename made could be taken back (listed above); --undo finishes taking them back"),
         {});
  } else if (m_atomicTree.stopped && m_atomicTree.interrupted) {
    Tell(TrNoop("interrupted: --atomic took back the renames made; no file is renamed"), {});
  } else if (m_atomicTree.stopped) {
    Tell(TrNoop("--atomic: renaming '{1}' was refused, so the renames made before it were taken back; no file "
                "is renamed"),
         {m_atomicTree.cause});
  }
  if (interrupted) return kExitInterrupted;
  if (refused || m_takeBackFailed) return kExitFileError;
  return failed > 0 || leftAlone ? kExitSomeFailed : kExitDone;
}
