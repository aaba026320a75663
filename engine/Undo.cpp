#include "Undo.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>

#include "FileException.h"
#include "Mbcs.h"
#include "PassContract.h"
#include "Platform.h"
#include "RenameJob.h"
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

const CHistoryEntry* EntryById(const std::vector<CHistoryEntry>& entries, uint64_t id) {
  for (const CHistoryEntry& entry : entries) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

bool IsOver(const CHistoryEntry& entry, const CString& key) {
  if (key.IsEmpty() || DirectoryKey(entry.root) == key) return true;
  for (const CHistoryPass* member : entry.members) {
    if (DirectoryKey(member->dir) == key) return true;
  }
  return false;
}

// A pass whose every member ended having renamed nothing (each new name
// was taken, say): there is nothing to undo, and it does not stand between
// --undo and the pass before it.
bool RenamedNothing(const CHistoryEntry& entry) {
  for (const CHistoryPass* member : entry.members) {
    if (!member->ended || member->done != 0 || member->unrecorded != 0) return false;
  }
  return true;
}

bool IsAscii(const CString& text) {
  for (const char c : text.str()) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Whether the pass's folder and names are the same entries here as where
// it was recorded: ASCII is the same in every character set.
bool NamesReachable(CHistory& history, CHistoryPass& pass) {
  if (EncodingNamesTheSameHere(pass.encoding.str())) return true;
  if (!IsAscii(pass.dir)) return false;
  ReadRecords(history, pass);
  for (const CHistoryRename& rename : pass.renames) {
    if (!IsAscii(rename.oldName) || !IsAscii(rename.newName)) return false;
  }
  return true;
}

bool InPlace(const CHistory& history, const CHistoryEntry& entry, CStackMove move) {
  return EveryMemberIs(history, entry, move == CStackMove::undo ? CPassState::undone : CPassState::forward);
}

}  // namespace

std::vector<CHistoryEntry> HistoryEntries(CHistory& history) {
  std::map<uint64_t, CHistoryEntry> runs;
  std::map<uint64_t, const CHistoryPass*> bySequence;
  for (const CHistoryPass& pass : history.passes) bySequence[pass.sequence] = &pass;
  std::map<uint64_t, bool> broken;
  for (CHistoryPass& pass : history.passes) {
    CHistoryEntry& entry = runs[pass.run];
    if (entry.members.empty()) {
      entry.id = pass.run;
      entry.kind = pass.kind;
      entry.root = pass.root;
    }
    // Every member an entry of the same kind and root; an undo's members
    // all take back members of one earlier pass entry.
    uint64_t target = 0;
    if (pass.kind != "pass") {
      const auto undone = bySequence.find(pass.target);
      if (undone == bySequence.end() || undone->second->kind != "pass") {
        broken[pass.run] = true;
      } else {
        target = undone->second->run;
      }
    }
    if (entry.kind != pass.kind || entry.root != pass.root || (!entry.members.empty() && entry.target != target)) {
      broken[pass.run] = true;
    }
    entry.target = target;
    entry.members.push_back(&pass);
    entry.newest = std::max(entry.newest, pass.sequence);
  }
  std::vector<CHistoryEntry> entries;
  for (auto& run : runs) {
    if (broken[run.first] && run.second.kind == "pass") {
      history.problems.push_back(run.second.members.front()->file.str() + ": the files of its run disagree");
      continue;
    }
    // An undo whose pass is no longer kept is only shown.
    if (broken[run.first]) run.second.target = 0;
    entries.push_back(run.second);
  }
  std::sort(entries.begin(), entries.end(),
            [](const CHistoryEntry& a, const CHistoryEntry& b) { return a.newest < b.newest; });
  return entries;
}

CPassState StateOf(const CHistory& history, const CHistoryPass& pass) {
  // The passes are in sequence order: the last one naming it is the newest.
  // An undo or redo that ended having moved nothing (and found nothing
  // where it would go) changed nothing of the pass's state.
  const CHistoryPass* newest = nullptr;
  for (const CHistoryPass& other : history.passes) {
    if (other.kind != "pass" && other.target == pass.sequence && !(other.ended && other.done == 0)) newest = &other;
  }
  if (!newest) return CPassState::forward;
  const bool whole = newest->ended && newest->stop == CHistoryStop::none && newest->failed == 0;
  if (newest->kind == "undo") return whole ? CPassState::undone : CPassState::partlyUndone;
  return whole ? CPassState::forward : CPassState::partlyRedone;
}

bool EveryMemberIs(const CHistory& history, const CHistoryEntry& entry, CPassState state) {
  for (const CHistoryPass* member : entry.members) {
    if (StateOf(history, *member) != state) return false;
  }
  return true;
}

CStackChoice ChooseFromStack(const CHistory& history, const std::vector<CHistoryEntry>& entries, const CString& dir,
                             CStackMove move) {
  const CString key = dir.IsEmpty() ? CString() : DirectoryKey(dir);
  CStackChoice choice;
  std::vector<const CHistoryEntry*> over;
  for (const CHistoryEntry& entry : entries) {
    if (IsOver(entry, key)) over.push_back(&entry);
  }
  if (over.empty()) return choice;
  std::reverse(over.begin(), over.end());
  // The newest entry an undo (a redo) that did not end or left files: it
  // is finished first.
  const char* same = move == CStackMove::undo ? "undo" : "redo";
  if (over[0]->kind == same && over[0]->target != 0) {
    const CHistoryEntry* pass = EntryById(entries, over[0]->target);
    if (pass && !InPlace(history, *pass, move)) {
      choice.entry = pass;
      choice.finishing = true;
      return choice;
    }
  }
  for (const CHistoryEntry* entry : over) {
    const CHistoryEntry* pass = nullptr;
    if (move == CStackMove::undo && entry->kind == "pass" && !RenamedNothing(*entry)) pass = entry;
    if (move == CStackMove::redo && entry->kind == "undo") pass = EntryById(entries, entry->target);
    if (pass && !InPlace(history, *pass, move)) {
      choice.entry = pass;
      return choice;
    }
  }
  return choice;
}

CStackChoice ChooseById(const CHistory& history, const std::vector<CHistoryEntry>& entries, uint64_t id,
                        CStackMove move) {
  CStackChoice choice;
  const CHistoryEntry* entry = EntryById(entries, id);
  if (!entry) {
    choice.refusal = CStackChoice::noEntry;
  } else if (entry->kind != "pass") {
    choice.refusal = CStackChoice::notAPass;
    choice.other = entry->target;
  } else if (InPlace(history, *entry, move)) {
    choice.refusal = CStackChoice::alreadyThere;
  } else {
    choice.entry = entry;
  }
  return choice;
}

uint64_t LaterPassInTheWay(CHistory& history, const std::vector<CHistoryEntry>& entries,
                              const CHistoryEntry& entry, CStackMove move) {
  for (CHistoryPass* member : entry.members) {
    const CString dirKey = DirectoryKey(member->dir);
    std::unordered_set<std::string> names;  // the names the later pass must not have renamed from
    bool read = false;
    for (const CHistoryEntry& later : entries) {
      if (later.kind != "pass" || later.id == entry.id) continue;
      for (CHistoryPass* other : later.members) {
        if (other->sequence < member->sequence || StateOf(history, *other) == CPassState::undone ||
            DirectoryKey(other->dir) != dirKey) {
          continue;
        }
        if (!read) {
          ReadRecords(history, *member);
          for (const CHistoryRename& rename : member->renames) {
            if (rename.outcome == CHistoryRename::refused) continue;
            const CString& name = move == CStackMove::undo ? rename.newName : rename.oldName;
            names.insert(CFile::NameKey(member->dir + kPathSeparator + name));
          }
          read = true;
        }
        ReadRecords(history, *other);
        for (const CHistoryRename& rename : other->renames) {
          if (rename.outcome != CHistoryRename::refused &&
              names.count(CFile::NameKey(other->dir + kPathSeparator + rename.oldName))) {
            return later.id;
          }
        }
      }
    }
  }
  return 0;
}

CString UnreachableEncoding(CHistory& history, const CHistoryEntry& entry) {
  for (CHistoryPass* member : entry.members) {
    if (!NamesReachable(history, *member)) return member->encoding;
  }
  return CString();
}

CStackResult MoveEntry(CHistory& history, const CHistoryEntry& entry, CStackMove move, const CMediumMaker& media,
                       CPassObserver& observer, const CHistoryOptions* record) {
  const bool undo = move == CStackMove::undo;
  const CPassState goal = undo ? CPassState::undone : CPassState::forward;
  CStackResult result;
  result.otherEncoding = UnreachableEncoding(history, entry);
  if (!result.otherEncoding.IsEmpty()) return result;
  // Every folder of the entry held, and nothing else running over any of
  // them, from the start to the end. A folder that is gone has no lock,
  // and nothing of it can be moved.
  std::vector<std::unique_ptr<CPassMedium>> held;
  // Let go of in the reverse order of their opening: a medium's volume
  // scope (CVolumeScope) nests in the ones made before it.
  struct LetGoInReverse {
    std::vector<std::unique_ptr<CPassMedium>>& media;
    ~LetGoInReverse() {
      while (!media.empty()) media.pop_back();
    }
  } letGo{held};
  for (CHistoryPass* member : entry.members) {
    // A pass records its folder's real path: a folder that does not
    // resolve to itself (a link, or a name that leads elsewhere now) is not
    // the one its renames were made in, and none of them is used.
    CString real;
    if (RealDirectoryPath(member->dir, real) && real != member->dir) {
      history.problems.push_back(member->file.str() + ": its folder is not its own real path (" + real.str() + ")");
      result.damaged = true;
      held.push_back(nullptr);
      continue;
    }
    held.push_back(media());
    const CPassMedium::Start start = held.back()->OpenFolder(member->dir);
    if (start != CPassMedium::Start::started) {
      result.busy = member->dir;
      result.lockUnplaceable = start == CPassMedium::Start::unplaceable;
      return result;
    }
  }
  CHistoryRun run;
  run.root = entry.root;
  std::vector<size_t> order(entry.members.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = undo ? order.size() - 1 - i : i;
  for (const size_t index : order) {
    CHistoryPass& pass = *entry.members[index];
    if (!held[index] || StateOf(history, pass) == goal) continue;
    CPassMedium& medium = *held[index];
    if (!ReadRecords(history, pass)) result.damaged = true;
    result.unknown += pass.unrecorded;

    // The move's own record: a pass over the same folder, from the names
    // the files have to the names they get.
    CRenameJob job;
    if (undo) {
      job.SetUp(pass.dir, pass.replace, pass.search, pass.search.IsEmpty(), pass.mode);
    } else {
      job.SetUp(pass.dir, pass.search, pass.replace, pass.replace.IsEmpty(), pass.mode);
    }
    std::unique_ptr<CHistoryWriter> recorder;
    if (record) {
      CHistoryOptions options = *record;
      options.kind = undo ? "undo" : "redo";
      options.target = pass.sequence;
      options.encoding = pass.encoding;
      options.run = &run;
      recorder = std::make_unique<CHistoryWriter>(job, options);
    }
    CPassObserver unrecorded;
    CObserverPair tell(recorder ? static_cast<CPassObserver&>(*recorder) : unrecorded, observer);

    const size_t count = pass.renames.size();
    for (size_t i = 0; i < count; ++i) {
      const CHistoryRename& rename = pass.renames[undo ? count - 1 - i : i];
      // A rename the file system refused moved nothing.
      if (rename.outcome == CHistoryRename::refused) continue;
      CUndoStep step;
      step.dir = pass.dir;
      step.from = pass.dir + kPathSeparator + (undo ? rename.newName : rename.oldName);
      step.to = pass.dir + kPathSeparator + (undo ? rename.oldName : rename.newName);
      tell.OnExamined();
      // A pass renames files only: a record that names a folder (a pass
      // "over /" once named /tmp) is damage, and the rest of it is not used.
      CFileState now;
      const bool there = medium.FileState(step.from, now);
      if (there && now.directory) {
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
          const ProbeResult probe = medium.RenameIfFree(step.from, step.to);
          if (probe == ProbeResult::free) {
            tell.OnRenamed(step.from, step.to);
          } else {
            step.outcome = probe == ProbeResult::taken ? CUndoStep::taken : CUndoStep::refused;
            tell.OnFailed(step.from, step.to, probe);
          }
        } catch (const CFileException& e) {
          // One refused rename ends nothing: the rest is still moved.
          step.outcome = CUndoStep::refused;
          step.error = e.GetErrorMessage();
          if (recorder) recorder->OnRefused();
        }
      } else if (IsRecordedFile(medium, step.to, rename.state)) {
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
  }
  // Once for the whole move, as for a run of passes.
  if (run.id != 0) PruneHistory();
  return result;
}
