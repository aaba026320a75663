// The folders of a recursive run: DIR and every folder under it, found
// before any file is renamed, so that the run (and its dry run) passes over
// exactly the same folders in the same order.
//
// A symbolic link is never followed (nor, on Windows, a junction or any
// other reparse point): a link to a folder is no folder of the tree. Each
// folder is known by its identity (device and inode; volume serial and file
// index), so a folder that the walk meets a second time (a bind mount of
// one of its ancestors, a link the platform shows as a plain folder) is
// never passed twice and never entered again, which also ends any loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CString.h"
#include "plan/NaturalOrder.h"
#include "HeldFolder.h"

struct CFolderIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  friend bool operator==(const CFolderIdentity& a, const CFolderIdentity& b) {
    return a.volume == b.volume && a.index == b.index;
  }
  friend bool operator<(const CFolderIdentity& a, const CFolderIdentity& b) {
    return a.volume != b.volume ? a.volume < b.volume : a.index < b.index;
  }
};

// Why a folder could not be entered.
enum class WalkError {
  denied,  // permission denied
  gone,    // it went (or became something else) while the walk was in it
  link,    // it is a link now: no folder of the tree
  other,   // any other failure of the system
};

struct CWalkItem {
  enum Kind {
    folder,      // a folder whose files the run passes over
    unreadable,  // a folder that cannot be opened or listed: reported, its files left alone
    metBefore,   // the same folder as an earlier item's: passed over
    ownPlace,    // Nomvane's own folder of locks and journals: passed over
  };
  Kind kind = folder;
  // The path inside DIR, folder by folder (empty for DIR itself).
  std::vector<CString> parts;
  // DIR, then each part after one separator.
  CString path;
  CFolderIdentity identity;
  WalkError error = WalkError::other;  // for unreadable
  std::vector<CString> firstParts;     // for metBefore: where it was met first
};

struct CWalkRule {
  int maxDepth = -1;    // below DIR; -1 for no limit, 0 for DIR alone
  bool hidden = false;  // hidden folders are entered too
  // The order of the folders of one parent, as --sort and --reverse choose
  // it for the files (a folder has no size of its own: by size, folders
  // tie, and come in natural order).
  SortKey sort = SortKey::natural;
  bool reverse = false;
};

// DIR first, then each folder before the folders under it, the folders of
// one parent in the rule's order of their names (NaturalOrder.h: natural
// unless the rule says otherwise), by the names' character rule. DIR itself is opened as
// given (a link named on the command line is the user's choice); when it
// cannot be opened, the only item is `unreadable`.
std::vector<CWalkItem> WalkTree(const CString& dir, const CWalkRule& rule);

// The folders of a run held as it reaches them: each one opened from its
// parent's hold without following a link (CHeldFolder::OpenBelow), DIR as
// given, and the folders above the one held kept held too, so that on
// Windows nobody can rename one of them while the run works below it. A
// folder moved away, or replaced by another or by a link, between the
// walk and its pass is not the folder the walk found, and is not given.
class CTreeHolds {
 public:
  explicit CTreeHolds(CString dir) : m_dir(std::move(dir)) {}
  // The folder of `item` (a folder of WalkTree's, taken in the walk's
  // order), held until the next call; null when it is not the folder the
  // walk found there any more.
  const CHeldFolder* Hold(const CWalkItem& item);

 private:
  CString m_dir;
  // DIR, then each folder of m_parts in turn.
  std::vector<std::unique_ptr<CHeldFolder>> m_chain;
  std::vector<CString> m_parts;
};

// A folder's identity as CHeldFolder::Identity writes it.
std::string IdentityText(const CFolderIdentity& identity);

// --- What each platform provides (cli/posix/WalkPosix.cpp, cli/win32/WalkWin32.cpp).

struct CSubfolder {
  CString name;
  bool hidden = false;
  int64_t mtime = 0;  // when asked for: the modification time, in the platform's units
};

// One open folder of the walk; it stays open while the walk is under it,
// so that a subfolder is opened from it and not by a path that a link
// could redirect.
class CWalkFolder {
 public:
  CWalkFolder() = default;
  ~CWalkFolder();
  CWalkFolder(const CWalkFolder&) = delete;
  CWalkFolder& operator=(const CWalkFolder&) = delete;

  bool OpenRoot(const CString& path, CFolderIdentity& identity, WalkError& error);
  // The subfolder `name` of `parent`; false with `error` link when it is a
  // link now, gone when it is no folder any more.
  bool OpenChild(const CWalkFolder& parent, const CString& name, CFolderIdentity& identity, WalkError& error);
  // Every entry of the folder that is a folder itself (no link, no reparse
  // point, neither "." nor ".."), with its modification time when `times`.
  bool ListSubfolders(std::vector<CSubfolder>& subfolders, bool times, WalkError& error);

 private:
  [[maybe_unused]] intptr_t m_handle = -1;  // POSIX: the folder's descriptor
  CString m_path;                           // Windows: the folder's path
};
