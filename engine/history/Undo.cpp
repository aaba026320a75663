#include "history/Undo.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "FileException.h"
#include "Platform.h"
#include "System.h"

namespace {

// The file that the pass recorded, written to since or not
// (IsSameFileSince), which a rename changes nothing of. The volume is not
// compared: POSIX numbers a device anew each time it is mounted (a disk
// plugged in again gets another), and the step looks only inside the
// recorded folder, which already fixes the volume.
bool IsRecordedFile(CPassMedium& medium, const CString& path, const CFileState& recorded) {
  CFileState now;
  return medium.FileState(path, now) && IsSameFileSince(recorded, now);
}

}  // namespace

CStackResult MoveEntry(CHistory& history, const CHistoryEntry& entry, CStackMove move, const CMediumMaker& media,
                       CPassObserver& observer, const CHistoryOptions* record) {
  const bool undo = move == CStackMove::undo;
  const CPassState goal = undo ? CPassState::undone : CPassState::forward;
  CStackResult result;
  result.otherEncoding = UnreachableEncoding(history, entry);
  if (!result.otherEncoding.IsEmpty()) return result;
  // Every folder of the entry held (below), and nothing else running over
  // any of them, while its part is moved. A folder that is gone has no
  // lock, and nothing of it can be moved.
  std::vector<std::unique_ptr<CPassMedium>> held;
  // Let go of in the reverse order of their opening: a medium's volume
  // scope (CVolumeScope) nests in the ones made before it.
  struct LetGoInReverse {
    std::vector<std::unique_ptr<CPassMedium>>& media;
    ~LetGoInReverse() {
      while (!media.empty()) media.pop_back();
    }
  } letGo{held};
  // A dry run renames nothing: a folder that an earlier part of the move
  // would have renamed still stands where it is, and the parts of the move
  // inside it are looked for there. Each: where the folder would be, and
  // where it stands. A move that renames leaves this empty.
  std::vector<std::pair<CString, CString>> stillStanding;
  const auto onDisk = [&stillStanding](const CString& path) {
    const std::pair<CString, CString>* found = nullptr;
    for (const auto& folder : stillStanding) {
      const std::string& would = folder.first.str();
      const std::string& p = path.str();
      const bool inside = p == would || (p.size() > would.size() && p.compare(0, would.size(), would) == 0 &&
                                         p[would.size()] == kPathSeparator);
      if (inside && (!found || would.size() >= found->first.str().size())) found = &folder;
    }
    return found ? CString(found->second.str() + path.str().substr(found->first.str().size())) : path;
  };
  // The member's folder held: false when it is not its own (damage) or
  // another run holds it (busy, and the move ends).
  const auto hold = [&](size_t index, bool& busy) {
    const CHistoryPass* member = entry.members[index];
    // A pass records its folder's real path: a folder that does not
    // resolve to itself (a link, or a name that leads elsewhere now) is not
    // the one its renames were made in, and none of them is used.
    CString real;
    if (RealDirectoryPath(member->dir, real) && real != member->dir) {
      history.problems.push_back(member->file.str() + ": its folder is not its own real path (" + real.str() + ")");
      result.damaged = true;
      return false;
    }
    held[index] = media();
    const CPassMedium::Start start = held[index]->OpenFolder(onDisk(member->dir));
    if (start == CPassMedium::Start::started) return true;
    result.busy = member->dir;
    result.lockUnplaceable = start == CPassMedium::Start::unplaceable;
    busy = true;
    return false;
  };
  // Every folder there now held first, so that a move that another run
  // keeps from a folder moves nothing; then each let go of and opened
  // again when its member's turn comes: a pass with --dirs renames the
  // folders of its other members, and a folder is under its recorded name
  // only once the members before it are moved.
  held.resize(entry.members.size());
  for (size_t index = 0; index < entry.members.size(); ++index) {
    CString real;
    if (!RealDirectoryPath(entry.members[index]->dir, real) || real != entry.members[index]->dir) continue;
    bool busy = false;
    if (!hold(index, busy) && busy) return result;
  }
  while (!held.empty()) held.pop_back();
  held.resize(entry.members.size());
  CHistoryRun run;
  run.root = entry.root;
  std::vector<size_t> order(entry.members.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = undo ? order.size() - 1 - i : i;
  for (const size_t index : order) {
    CHistoryPass& pass = *entry.members[index];
    if (StateOf(history, pass) == goal) continue;
    bool busy = false;
    if (!hold(index, busy)) {
      if (busy) break;
      continue;
    }
    CPassMedium& medium = *held[index];
    // Where the medium finds the member's entries: its folder, or in a dry
    // run where that folder still stands.
    const CString at = onDisk(pass.dir);
    if (!ReadRecords(history, pass)) result.damaged = true;
    result.unknown += pass.unrecorded;

    // The move's own record: a pass over the same folder, from the names
    // the files have to the names they get.
    CHistorySubject subject;
    subject.dir = pass.dir;
    subject.search = undo ? pass.replace : pass.search;
    subject.replace = undo ? pass.search : pass.replace;
    subject.replaceAll = pass.mode != 0;
    std::unique_ptr<CHistoryWriter> recorder;
    if (record) {
      CHistoryOptions options = *record;
      options.kind = undo ? CHistoryKind::undo : CHistoryKind::redo;
      options.target = pass.sequence;
      options.encoding = pass.encoding;
      options.run = &run;
      recorder = std::make_unique<CHistoryWriter>(subject, options);
    }
    CPassObserver unrecorded;
    CObserverPair tell(recorder ? static_cast<CPassObserver&>(*recorder) : unrecorded, observer);

    const size_t count = pass.renames.size();
    for (size_t i = 0; i < count; ++i) {
      if (tell.Stopping()) {
        result.stopped = true;
        break;
      }
      const CHistoryRename& rename = pass.renames[undo ? count - 1 - i : i];
      // A rename the file system refused moved nothing.
      if (rename.outcome == CHistoryRename::refused) continue;
      CUndoStep step;
      step.dir = pass.dir;
      step.from = pass.dir + kPathSeparator + (undo ? rename.newName : rename.oldName);
      step.to = pass.dir + kPathSeparator + (undo ? rename.oldName : rename.newName);
      const CString from = at + kPathSeparator + (undo ? rename.newName : rename.oldName);
      const CString to = at + kPathSeparator + (undo ? rename.oldName : rename.newName);
      tell.OnExamined();
      // A pass renames folders only by a folder's record (--dirs): a file's
      // record that names a folder (a pass "over /" once named /tmp) is
      // damage, and the rest of it is not used.
      CFileState now;
      const bool there = medium.FileState(from, now);
      if (there && now.directory && !rename.state.directory) {
        history.problems.push_back(pass.file.str() + ": a record names a folder (" +
                                   (undo ? rename.newName : rename.oldName).str() + "), which no pass renames");
        result.damaged = true;
        break;
      }
      if (there && IsSameFileSince(rename.state, now)) {
        // As the pass renames: recorded first, the rename tried, and the
        // name found taken or uncreatable only when it is refused.
        tell.OnRenaming(step.from, step.to);
        try {
          const ProbeResult probe = medium.RenameIfFree(from, to);
          if (probe == ProbeResult::free) {
            tell.OnRenamed(step.from, step.to);
            if (!record && rename.state.directory) stillStanding.emplace_back(step.to, from);
          } else {
            step.outcome = probe == ProbeResult::taken ? CUndoStep::taken : CUndoStep::refused;
            tell.OnFailed(step.from, step.to, probe);
          }
        } catch (const CFileException& e) {
          // One refused rename ends nothing: the rest is still moved.
          step.outcome = CUndoStep::refused;
          step.error = e.GetErrorMessage();
          step.osError = e.m_lOsError;
          if (recorder) recorder->OnRefused();
        }
      } else if (IsRecordedFile(medium, to, rename.state)) {
        step.outcome = CUndoStep::already;
      } else if (there) {
        step.outcome = CUndoStep::changed;
      } else {
        step.outcome = CUndoStep::gone;
      }
      // What moved nothing is recorded too; a tried rename has its record.
      const bool tried = step.outcome == CUndoStep::done || step.outcome == CUndoStep::taken ||
                         step.outcome == CUndoStep::refused;
      if (recorder && !tried) {
        static const char* const kWhy[] = {"", "", "gone", "changed", "taken", "refused"};
        const char* why = step.outcome == CUndoStep::already ? (undo ? "back" : "forward") : kWhy[step.outcome];
        recorder->OnKept(step.from, step.to, why, step.outcome == CUndoStep::gone || step.outcome == CUndoStep::changed);
      }
      result.steps.push_back(step);
    }
    if (recorder) recorder->Finish();
    // Let go of: the folder of the member after it may rename this one
    // (on Windows no held folder can be renamed).
    held[index].reset();
    if (result.stopped) break;
  }
  // Once for the whole move, as for a run of passes.
  FinishRun(run);
  return result;
}
