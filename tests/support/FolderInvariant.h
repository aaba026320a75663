// The one check of every test that runs a pass over a folder of its own,
// told from the disk alone: before the pass it records every file under the
// folder (its path inside the folder and its content's hash) and every entry
// under the watched directories around it; afterwards
// - every original content is there exactly once: none lost, none doubled;
// - nothing else came into the folder, and no directory in it changed;
// - nothing around it changed (the ignored paths aside: the journal);
// - the counts match the disk: the renamed count is the number of contents
//   that now stand under another name, and the failed files kept theirs.
// The files' contents should differ from each other (tests give each file
// its own name as content), so that each can be followed to its new name.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class FolderInvariant {
 public:
  // Paths as the tests build them: a directory, one separator and a name.
  FolderInvariant(std::string folder, std::vector<std::string> watched = {}, std::vector<std::string> ignored = {});

  // What another program does to the folder while the pass runs: done on
  // the disk here and recorded, so that the check expects it. Names are
  // paths inside the folder as they stand on the disk at that moment.
  void AddFile(const std::string& name, const std::string& content);
  void RemoveFile(const std::string& name);
  void RenameFile(const std::string& from, const std::string& to);
  // An empty file that the pass may leave under `name`: its probe's, when
  // the probe's file could not be removed again.
  void AllowLeftover(const std::string& name);

  // Pass counts below 0 are not compared (where the listing may or may not
  // meet what another program added); the disk is checked all the same.
  ::testing::AssertionResult Holds(int32_t renamed, int32_t failed) const;

  struct Entry {
    bool directory = false;
    uint64_t hash = 0;
    uint64_t size = 0;
  };
  using Tree = std::map<std::string, Entry>;

 private:
  std::string m_folder;
  std::vector<std::string> m_watched;
  std::vector<std::string> m_ignored;
  Tree m_before;  // the folder, with other programs' changes applied
  std::vector<Tree> m_around;
  std::set<std::string> m_leftovers;
};
