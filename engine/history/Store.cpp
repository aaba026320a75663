#include "history/Store.h"

#include <algorithm>
#include <map>
#include <set>

#include "CounterFile.h"
#include "File.h"
#include "FileFind.h"
#include "Mbcs.h"
#include "Platform.h"
#include "System.h"

namespace {

// What --history reads of each file: enough for the two lines of a head
// (the texts of a pass are rarely longer), and the end line.
const size_t kHeadBytes = size_t{64} * 1024;
const size_t kTailBytes = 256;

// The history files' names.
std::vector<std::string> HistoryFiles(const CString& dir) {
  std::vector<std::string> names;
  CFileFind find;
  if (!find.FindFile(dir + kPathSeparator + "*")) return names;
  bool more = true;
  while (more) {
    more = find.FindNext();
    const std::string name = find.GetFileName().str();
    if (!find.IsDirectory() && HasEntrySuffix(name)) names.push_back(name);
  }
  return names;
}

// A pass's texts recorded in another character set than the chosen one,
// in the chosen one where names are characters (Windows: a window's pass in
// code page 932 read by the command line's UTF-8); untouched where they are
// bytes (POSIX) or in the chosen set already. Where one of them has no
// form there, the pass stays in its own set, which the undo refuses unless
// it is ASCII.
void RecodeHead(CHistoryPass& pass) {
  const std::string encoding = pass.encoding.str();
  if (EncodingNamesTheSameHere(encoding)) return;
  std::string texts[] = {pass.dir.str(), pass.root.str(), pass.search.str(), pass.replace.str()};
  for (std::string& text : texts) {
    if (!RecodeNameHere(encoding, text)) return;
  }
  pass.dir = texts[0];
  pass.root = texts[1];
  pass.search = texts[2];
  pass.replace = texts[3];
  pass.encoding = ChosenEncodingName().c_str();
}

// The renames of a pass whose head RecodeHead converted from `encoding`,
// converted alike; the first that has no form in the chosen set ends the
// records there, as damage does.
void RecodeRenames(const std::string& encoding, CHistoryPass& whole) {
  for (size_t i = 0; i < whole.renames.size(); ++i) {
    std::string oldName = whole.renames[i].oldName.str(), newName = whole.renames[i].newName.str();
    if (!RecodeNameHere(encoding, oldName) || !RecodeNameHere(encoding, newName)) {
      whole.renames.resize(i);
      whole.damage = "a name that the names' character set (" + ChosenEncodingName() + ") cannot write";
      return;
    }
    whole.renames[i].oldName = oldName;
    whole.renames[i].newName = newName;
  }
}

// The highest sequence number (with `runs`, run number) among the
// entries' names.
uint64_t HighestListed(const CString& dir, bool runs = false) {
  uint64_t highest = 0;
  for (const std::string& name : HistoryFiles(dir)) {
    uint64_t sequence = 0, run = 0;
    if (ParseEntryFileName(name, sequence, run)) highest = std::max(highest, runs ? run : sequence);
  }
  return highest;
}

// The history's counter, beside the entries: the highest sequence number
// taken, each number taken under its lock, so that no entry's start lists
// the whole history to learn it, and no two copies take one number (an
// entry's name holds its run's number too, so its exclusive create alone
// would not keep two runs from one sequence number). `highest` as the
// counter says, or as the entries' names say where it says nothing (a
// history that an older version kept, or a counter that could not be
// written) or cannot be had; true while the counter is held.
const char kCounterName[] = "sequence";
// The highest run number taken, beside it: runs are numbered 1, 2, 3
// however many entries each one has (the ID that --history shows). Taken
// while the sequence counter is held.
const char kRunCounterName[] = "run";

bool OpenCounter(const CString& dir, CCounterFile& counter, uint64_t& highest) {
  const bool held = counter.Open(dir + kPathSeparator + kCounterName);
  if (!held || !counter.Read(highest)) highest = HighestListed(dir);
  return held;
}

}  // namespace

bool CreateEntry(const CString& historyDir, uint64_t run, CRecordFile& file, CNewEntry& entry) {
  CCounterFile counter;
  uint64_t highest = 0;
  const bool counted = OpenCounter(historyDir, counter, highest);
  // A new run's number: the next after every run's, as the run counter
  // says, or as the entries' names say where it says nothing.
  const bool newRun = run == 0;
  CCounterFile runs;
  const bool runsCounted = newRun && counted && runs.Open(historyDir + kPathSeparator + kRunCounterName);
  if (newRun) {
    uint64_t lastRun = 0;
    if (!runsCounted || !runs.Read(lastRun)) lastRun = HighestListed(historyDir, true);
    run = lastRun + 1;
  }
  // A run's number is never above its first entry's sequence number.
  const uint64_t first = std::max(highest + 1, newRun ? run : 0);
  for (uint64_t sequence = first; sequence <= first + 1000; ++sequence) {
    const std::string name = EntryFileName(sequence, run);
    const CString path = historyDir + kPathSeparator + name.c_str();
    if (!file.Create(path)) {
      if (CFile::GetStatus(path)) continue;
      return false;
    }
    if (counted) counter.Write(sequence);
    if (runsCounted) runs.Write(run);
    entry.name = name;
    entry.sequence = sequence;
    entry.run = run;
    return true;
  }
  return false;
}

uint64_t HighestSequence(const CString& historyDir) {
  CCounterFile counter;
  uint64_t highest = 0;
  OpenCounter(historyDir, counter, highest);
  return highest;
}

bool ReadHistory(CHistory& history) {
  history = CHistory();
  if (!QueryHistoryDirectory(history.directory)) return false;
  std::set<uint64_t> numbers;
  for (const std::string& name : HistoryFiles(history.directory)) {
    uint64_t sequence = 0, run = 0;
    CHistory::File file;
    file.name = name;
    if (!ParseEntryFileName(name, sequence, run)) {
      ++history.oldFormat;
      std::string head, tail;
      ReadOwnFileEnds(history.directory + kPathSeparator + name.c_str(), 0, 0, head, tail, &file.bytes);
      history.files.push_back(file);
      continue;
    }
    file.sequence = sequence;
    file.run = run;
    numbers.insert(sequence);
    std::string head, tail;
    CHistoryPass pass;
    pass.file = name;
    const bool read = ReadOwnFileEnds(history.directory + kPathSeparator + name.c_str(), kHeadBytes, kTailBytes,
                                      head, tail, &file.bytes);
    history.files.push_back(file);
    pass.bytes = file.bytes;
    if (!read) {
      history.problems.push_back(name + ": cannot be read (not a file of your own)");
      continue;
    }
    // A head longer than what was read: the whole file.
    if (head.size() == kHeadBytes && head.find('\n', head.find('\n') + 1) == std::string::npos &&
        !ReadOwnFile(history.directory + kPathSeparator + name.c_str(), head)) {
      history.problems.push_back(name + ": cannot be read");
      continue;
    }
    if (!ParseHistoryHead(head, tail, pass)) {
      history.problems.push_back(name + ": " + pass.damage);
      continue;
    }
    if (pass.sequence != sequence || pass.run != run) {
      history.problems.push_back(name + ": its name and its head disagree");
      continue;
    }
    RecodeHead(pass);
    history.passes.push_back(pass);
  }
  std::sort(history.passes.begin(), history.passes.end(),
            [](const CHistoryPass& a, const CHistoryPass& b) { return a.sequence < b.sequence; });
  if (!numbers.empty()) history.dropped = *numbers.rbegin() - numbers.size();
  return true;
}

bool ReadRecords(CHistory& history, CHistoryPass& pass) {
  if (pass.recordsRead) return pass.damage.empty();
  std::string text;
  CHistoryPass whole;
  if (!ReadOwnFile(history.directory + kPathSeparator + pass.file, text)) {
    whole.damage = "cannot be read";
  } else {
    ParseHistory(text, whole);
    if (whole.encoding != pass.encoding) RecodeRenames(whole.encoding.str(), whole);
  }
  pass.recordsRead = true;
  pass.renames = std::move(whole.renames);
  pass.kept = whole.kept;
  pass.damage = whole.damage;
  if (!whole.ended && pass.ended) {
    // Read anew, the file lost its end line: it is read as it stands now.
    pass.ended = false;
  }
  if (!pass.damage.empty()) history.problems.push_back(pass.file.str() + ": " + pass.damage);
  return pass.damage.empty();
}

void PruneHistory(const CHistoryBounds& bounds) {
  CHistory history;
  if (!ReadHistory(history)) return;
  // A run's files go together, or a file of the first format alone.
  struct Unit {
    std::vector<std::string> files;
    uint64_t bytes = 0;
    uint64_t endedAt = 0;  // when its last member ended: the order of dropping
    uint64_t first = 0;    // the run's ID (0: the first format)
    bool kept = false;     // the newest entry over a folder is a member
    bool dropped = false;
    std::set<uint64_t> targets;  // the runs its undos and redos take back or forward
  };
  std::vector<Unit> units;
  std::map<uint64_t, size_t> byRun;
  for (const CHistory::File& file : history.files) {
    size_t index = units.size();
    if (file.sequence != 0) {
      const auto found = byRun.find(file.run);
      if (found != byRun.end()) {
        index = found->second;
      } else {
        byRun[file.run] = index;
      }
    }
    if (index == units.size()) {
      units.emplace_back();
      units.back().first = file.sequence == 0 ? 0 : file.run;
    }
    Unit& unit = units[index];
    unit.files.push_back(file.name);
    unit.bytes += file.bytes;
    // A file that cannot be read ended, as far as anyone can tell, when it
    // began.
    unit.endedAt = std::max(unit.endedAt, file.sequence);
  }

  std::map<std::string, std::vector<const CHistoryPass*>> overFolder;  // in sequence order
  std::map<uint64_t, uint64_t> runOf;
  for (const CHistoryPass& pass : history.passes) {
    overFolder[DirectoryKey(pass.dir).str()].push_back(&pass);
    runOf[pass.sequence] = pass.run;
  }
  for (const auto& folder : overFolder) {
    const std::vector<const CHistoryPass*>& passes = folder.second;
    units[byRun[passes.back()->run]].kept = true;
    for (size_t i = 0; i + 1 < passes.size(); ++i) {
      // An entry that did not end was over once the next entry over its
      // folder took the folder's lock.
      const CHistoryPass& pass = *passes[i];
      Unit& unit = units[byRun[pass.run]];
      unit.endedAt = std::max(unit.endedAt, pass.ended ? pass.endedAt : passes[i + 1]->sequence);
    }
  }
  for (const CHistoryPass& pass : history.passes) {
    if (pass.kind == CHistoryKind::pass) continue;
    const auto target = runOf.find(pass.target);
    if (target != runOf.end()) units[byRun[pass.run]].targets.insert(target->second);
  }

  std::vector<size_t> order(units.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&units](size_t a, size_t b) {
    return units[a].endedAt != units[b].endedAt ? units[a].endedAt < units[b].endedAt : units[a].first < units[b].first;
  });
  size_t runs = units.size();
  uint64_t bytes = 0;
  for (const Unit& unit : units) bytes += unit.bytes;
  auto takenBack = [&](size_t index) {
    for (const Unit& other : units) {
      if (!other.dropped && &other != &units[index] && other.targets.count(units[index].first)) return true;
    }
    return false;
  };
  while (runs > bounds.runs || bytes > bounds.bytes) {
    size_t drop = units.size();
    for (const size_t index : order) {
      if (!units[index].kept && !units[index].dropped && !takenBack(index)) {
        drop = index;
        break;
      }
    }
    if (drop == units.size()) break;
    Unit& unit = units[drop];
    for (const std::string& name : unit.files) CFile::TryRemove(history.directory + kPathSeparator + name.c_str());
    unit.dropped = true;
    --runs;
    bytes -= unit.bytes;
  }
}
