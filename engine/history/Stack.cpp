#include "history/Stack.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>

#include "Mbcs.h"
#include "Platform.h"
#include "System.h"

namespace {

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
    if (pass.kind != CHistoryKind::pass) {
      const auto undone = bySequence.find(pass.target);
      if (undone == bySequence.end() || undone->second->kind != CHistoryKind::pass) {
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
    if (broken[run.first] && run.second.kind == CHistoryKind::pass) {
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
    if (other.kind != CHistoryKind::pass && other.target == pass.sequence && !(other.ended && other.done == 0)) newest = &other;
  }
  if (!newest) return CPassState::forward;
  const bool whole = newest->ended && newest->stop == CHistoryStop::none && newest->failed == 0;
  if (newest->kind == CHistoryKind::undo) return whole ? CPassState::undone : CPassState::partlyUndone;
  return whole ? CPassState::forward : CPassState::partlyRedone;
}

bool EveryMemberIs(const CHistory& history, const CHistoryEntry& entry, CPassState state) {
  for (const CHistoryPass* member : entry.members) {
    // A folder of a run whose every rename was refused has nothing to move
    // either way: an undo of the run leaves it where it stands.
    if (entry.members.size() > 1 && member->ended && member->done == 0 && member->unrecorded == 0) continue;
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
  const CHistoryKind same = move == CStackMove::undo ? CHistoryKind::undo : CHistoryKind::redo;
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
    if (move == CStackMove::undo && entry->kind == CHistoryKind::pass && !RenamedNothing(*entry)) pass = entry;
    if (move == CStackMove::redo && entry->kind == CHistoryKind::undo) pass = EntryById(entries, entry->target);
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
  } else if (entry->kind != CHistoryKind::pass) {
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
      if (later.kind != CHistoryKind::pass || later.id == entry.id) continue;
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
