// What an entry counts: files, not renames. A plan renames a file of a
// cycle in two steps (to a stand-in name and on), a letter-case change the
// same way, and a cycle cut short takes its steps back; each file is
// counted once, and one that is back under its own name not at all.
#pragma once

#include <string>
#include <unordered_map>

class CFileTrail {
 public:
  // A rename made, from one name (or path) to another.
  void Moved(const std::string& from, const std::string& to) {
    std::string first = from;
    const auto found = m_firstNames.find(from);
    if (found != m_firstNames.end()) {
      first = found->second;
      m_firstNames.erase(found);
    }
    m_firstNames[to] = first;
  }
  // The files that have another name now than before their first rename.
  int Files() const {
    int files = 0;
    for (const auto& [now, first] : m_firstNames) files += now != first ? 1 : 0;
    return files;
  }

 private:
  std::unordered_map<std::string, std::string> m_firstNames;  // a moved file's name now -> its name before
};
