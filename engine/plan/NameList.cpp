/*
 * Turns a text of tab-separated lines, old name then new name, into pairs that tie an entry of a
 * listing to its new name. The text is cut into lines, and blank and # lines are passed over; each
 * remaining line is split at its one tab, checked, and its old name looked up by key among the
 * listed names. The first line that fails any test ends the reading, and the result then holds the
 * error and no pairs.
 */
#include "plan/NameList.h"

#include <algorithm>
#include <unordered_map>

#include "Platform.h"

namespace {

// Where `c` is found in `name` by characters of `rule`, from `start`; -1.
int FindChar(CharRule rule, const std::string& name, char c, size_t start) {
  // Steps by whole characters, so a second byte equal to `c` is no match; the min keeps a lead
  // byte cut off by the end from stepping past it.
  const int length = static_cast<int>(name.size());
  for (int pos = static_cast<int>(start); pos < length;
       pos += std::min(CharSizeAtBy(rule, name.data(), length, pos), length - pos)) {
    if (name[static_cast<size_t>(pos)] == c) return pos;
  }
  return -1;
}

bool HoldsSeparator(CharRule rule, const std::string& name) {
  const int length = static_cast<int>(name.size());
  for (int pos = 0; pos < length; pos += std::min(CharSizeAtBy(rule, name.data(), length, pos), length - pos)) {
    if (IsPathSeparator(name[static_cast<size_t>(pos)])) return true;
  }
  return false;
}

// The first test that fails names the error. Only the whole names "." and ".." are dot names:
// "..." passes.
NameListError CheckName(CharRule rule, const std::string& name) {
  if (name.empty()) return NameListError::emptyName;
  if (name.find('\0') != std::string::npos) return NameListError::zeroByte;
  if (HoldsSeparator(rule, name)) return NameListError::separator;
  if (name == "." || name == "..") return NameListError::dotName;
  return NameListError::none;
}

// The lines of `text`, each without its line end, a byte-order mark before
// the first skipped; `take` hears each with its number, from 1, and returns
// false to stop.
template <class Take>
void ForEachLine(const std::string& text, Take take) {
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // A line end at the very end of the text opens no further line: "a\n" gives one line, as "a"
    // does.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!take(line, number)) return;
  }
}

// Only an empty line is blank: one holding a single space is read as an entry and refused for want
// of a tab.
bool IsSkipped(const std::string& line) { return line.empty() || line[0] == '#'; }

}  // namespace

// Counts by the same skip rule as ReadNameList but checks nothing, so a malformed line counts too.
int CountNameListLines(const std::string& text) {
  int count = 0;
  ForEachLine(text, [&count](const std::string& line, int) {
    if (!IsSkipped(line)) ++count;
    return true;
  });
  return count;
}

CNameList ReadNameList(const std::string& text, CharRule rule, const std::vector<CString>& listed,
                       const std::function<std::string(const CString&)>& key,
                       const std::function<NameListError(int entry)>& judge) {
  auto keyOf = [&key](const std::string& name) { return key ? key(CString(name)) : name; };
  std::unordered_map<std::string, int> entries;
  // emplace keeps the first of two listed names with one key, so the lower index answers for both.
  for (size_t i = 0; i < listed.size(); ++i) entries.emplace(keyOf(listed[i].str()), static_cast<int>(i));

  CNameList list;
  // By key, the line that gave the name.
  std::unordered_map<std::string, int> olds, news;
  ForEachLine(text, [&](const std::string& line, int number) {
    // Returns false so that `return refuse(...)` also stops ForEachLine; the pairs gathered so far
    // are dropped.
    const auto refuse = [&list, number](NameListError error, const std::string& name = std::string(), int earlier = 0) {
      list.pairs.clear();
      list.error = error;
      list.line = number;
      list.name = CString(name);
      list.earlier = earlier;
      return false;
    };
    if (IsSkipped(line)) return true;
    const int tab = FindChar(rule, line, '\t', 0);
    if (tab < 0) return refuse(NameListError::noTab);
    if (FindChar(rule, line, '\t', static_cast<size_t>(tab) + 1) >= 0) return refuse(NameListError::secondTab);
    const std::string oldName = line.substr(0, static_cast<size_t>(tab));
    const std::string newName = line.substr(static_cast<size_t>(tab) + 1);
    for (const std::string* name : {&oldName, &newName}) {
      const NameListError error = CheckName(rule, *name);
      if (error != NameListError::none) return refuse(error);
    }
    const auto oldGiven = olds.emplace(keyOf(oldName), number);
    if (!oldGiven.second) return refuse(NameListError::oldTwice, oldName, oldGiven.first->second);
    // Kept apart from the old names, so a swap (a to b, b to a) is accepted.
    const auto newGiven = news.emplace(keyOf(newName), number);
    if (!newGiven.second) return refuse(NameListError::newTwice, newName, newGiven.first->second);
    const auto found = entries.find(keyOf(oldName));
    if (found == entries.end()) return refuse(NameListError::missing, oldName);
    if (judge) {
      // Asked only about an entry that was found, since it takes the entry's index.
      const NameListError why = judge(found->second);
      if (why != NameListError::none) return refuse(why, oldName);
    }
    CNamePair pair;
    pair.entry = found->second;
    pair.newName = CString(newName);
    pair.line = number;
    list.pairs.push_back(pair);
    return true;
  });
  return list;
}
