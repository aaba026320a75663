#include "FolderInvariant.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "FolderLock.h"
#include "TestDir.h"

namespace {

uint64_t ContentHash(const std::string& content) {
  uint64_t hash = 14695981039346656037ULL;
  for (const char byte : content) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ULL;
  }
  return hash;
}

FolderInvariant::Entry EntryOf(const std::string& path) {
  FolderInvariant::Entry entry;
  entry.directory = IsDirectory(path);
  if (!entry.directory) {
    const std::string content = ReadWholeFile(path);
    entry.hash = ContentHash(content);
    entry.size = content.size();
  }
  return entry;
}

// Every entry under `root`, by its path inside it, leaving out the paths in
// `skipped` and what lies under them.
void Collect(const std::string& root, const std::string& inside, const std::vector<std::string>& skipped,
             FolderInvariant::Tree& tree) {
  const std::string dir = inside.empty() ? root : root + kPathSeparator + inside;
  for (const std::string& name : ListNames(dir)) {
    const std::string path = dir + kPathSeparator + name;
    bool skip = false;
    for (const std::string& s : skipped) skip = skip || s == path;
    if (skip) continue;
    const std::string key = inside.empty() ? name : inside + kPathSeparator + name;
    const FolderInvariant::Entry entry = EntryOf(path);
    tree[key] = entry;
    // A link is an entry of its own; what it leads to is not the folder's.
    if (entry.directory && !IsLink(path)) Collect(root, key, skipped, tree);
  }
}

FolderInvariant::Tree Snapshot(const std::string& root, const std::vector<std::string>& skipped = {}) {
  FolderInvariant::Tree tree;
  Collect(root, "", skipped, tree);
  return tree;
}

std::string Shown(const std::string& name) { return ::testing::PrintToString(name); }

std::string Listing(const FolderInvariant::Tree& tree) {
  std::string text;
  for (const auto& [name, entry] : tree) {
    text += " " + Shown(name) + (entry.directory ? "(dir)" : "");
  }
  return text.empty() ? " (nothing)" : text;
}

}  // namespace

FolderInvariant::FolderInvariant(std::string folder, std::vector<std::string> watched, std::vector<std::string> ignored)
    : m_folder(std::move(folder)), m_watched(std::move(watched)), m_ignored(std::move(ignored)) {
#ifndef _WIN32
  // The user's own place for the command line's journal of a pass over the
  // folder: the journals' place, as the window's journal is. Made now, so
  // that its coming is no change either. (On Windows it is the temporary
  // directory itself, where the journals go again at the pass's end.)
  CString place;
  CPlaceFault fault;
  if (QueryJournalPlace(m_folder.c_str(), place, fault)) {
    m_ignored.emplace_back(place.GetString(), place.GetLength() - 1);
  }
#endif
  m_before = Snapshot(m_folder);
  std::vector<std::string> skipped = m_ignored;
  skipped.push_back(m_folder);
  for (const std::string& dir : m_watched) m_around.push_back(Snapshot(dir, skipped));
}

void FolderInvariant::AddFile(const std::string& name, const std::string& content) {
  MakeFile(m_folder + kPathSeparator + name, content);
  m_before[name] = EntryOf(m_folder + kPathSeparator + name);
}

void FolderInvariant::RemoveFile(const std::string& name) {
  const std::string path = m_folder + kPathSeparator + name;
  const Entry entry = EntryOf(path);
  if (std::remove(path.c_str()) != 0) throw std::runtime_error("cannot remove " + path);
  // The content that stood there is gone by another program's hand.
  for (auto it = m_before.begin(); it != m_before.end(); ++it) {
    if (!it->second.directory && it->second.hash == entry.hash) {
      m_before.erase(it);
      break;
    }
  }
}

void FolderInvariant::RenameFile(const std::string& from, const std::string& to) {
  const std::string path = m_folder + kPathSeparator + from;
  const Entry entry = EntryOf(path);
  if (std::rename(path.c_str(), (m_folder + kPathSeparator + to).c_str()) != 0) {
    throw std::runtime_error("cannot rename " + path);
  }
  // Only a file still under its first name takes the other program's name
  // as its own; one that the pass renamed already has been counted there.
  auto it = m_before.find(from);
  if (it != m_before.end() && !it->second.directory && it->second.hash == entry.hash) {
    m_before.erase(it);
    m_before[to] = entry;
  }
}

void FolderInvariant::AllowLeftover(const std::string& name) { m_leftovers.insert(name); }

::testing::AssertionResult FolderInvariant::Holds(int32_t renamed, int32_t failed) const {
  const Tree after = Snapshot(m_folder);
  std::ostringstream faults;

  std::map<uint64_t, std::vector<std::string>> before, now;
  for (const auto& [name, entry] : m_before) {
    if (!entry.directory) before[entry.hash].push_back(name);
  }
  for (const auto& [name, entry] : after) {
    if (!entry.directory) now[entry.hash].push_back(name);
  }
  for (const auto& [hash, names] : before) {
    const auto found = now.find(hash);
    const size_t count = found == now.end() ? 0 : found->second.size();
    if (count < names.size()) faults << "\n  lost: the content of " << Shown(names[0]);
    if (count > names.size()) {
      faults << "\n  doubled: the content of " << Shown(names[0]) << " stands " << count << " times";
    }
  }
  for (const auto& [name, entry] : after) {
    const auto was = m_before.find(name);
    if (entry.directory) {
      if (was == m_before.end() || !was->second.directory) faults << "\n  a new directory: " << Shown(name);
    } else if (before.count(entry.hash) == 0 && !(entry.size == 0 && m_leftovers.count(name) != 0)) {
      faults << "\n  came in: " << Shown(name) << " (" << entry.size << " bytes)";
    }
  }
  for (const auto& [name, entry] : m_before) {
    const auto is = after.find(name);
    if (entry.directory && (is == after.end() || !is->second.directory)) {
      faults << "\n  a directory went: " << Shown(name);
    }
  }

  int32_t moved = 0, kept = 0;
  for (const auto& [name, entry] : m_before) {
    if (entry.directory) continue;
    const auto is = after.find(name);
    if (is != after.end() && !is->second.directory && is->second.hash == entry.hash) {
      ++kept;
    } else if (now.count(entry.hash) != 0) {
      ++moved;
    }
  }
  if (renamed >= 0 && renamed != moved) {
    faults << "\n  the pass counts " << renamed << " renamed, and " << moved << " contents stand under another name";
  }
  if (failed >= 0 && failed > kept) {
    faults << "\n  the pass counts " << failed << " failed, and only " << kept << " files kept their names";
  }

  std::vector<std::string> skipped = m_ignored;
  skipped.push_back(m_folder);
  for (size_t i = 0; i < m_watched.size(); ++i) {
    const Tree around = Snapshot(m_watched[i], skipped);
    for (const auto& [name, entry] : around) {
      const auto was = m_around[i].find(name);
      if (was == m_around[i].end()) {
        faults << "\n  outside the folder, new: " << Shown(m_watched[i] + kPathSeparator + name);
      } else if (was->second.directory != entry.directory || was->second.hash != entry.hash) {
        faults << "\n  outside the folder, changed: " << Shown(m_watched[i] + kPathSeparator + name);
      }
    }
    for (const auto& [name, entry] : m_around[i]) {
      if (around.count(name) == 0) faults << "\n  outside the folder, gone: " << Shown(m_watched[i] + kPathSeparator + name);
    }
  }

  if (faults.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the folder " << Shown(m_folder) << ":" << faults.str()
                                       << "\n  before:" << Listing(m_before) << "\n  after:" << Listing(after);
}
