// Test medium. A live listing meets a renamed file again only when the
// platform's directory reading happens to reach it, which no test can
// arrange (Wine reads a whole directory when its listing starts). This
// medium passes every call on to the real one and lists, after the real
// entries, the names that a MetAgain in scope gives, each looked up on the
// disk when it becomes current (one missing by then comes as a "." entry,
// which no pass takes).
#pragma once

#include <memory>
#include <vector>

#include "CString.h"
#include "PassContract.h"

// While one lives, every CMetAgainMedium lists `names` after its folder's
// real entries. Its end restores the names before it: no test leaves them
// to the next.
class MetAgain {
 public:
  explicit MetAgain(std::vector<CString> names);
  ~MetAgain();
  MetAgain(const MetAgain&) = delete;
  MetAgain& operator=(const MetAgain&) = delete;

 private:
  std::vector<CString> m_before;
};

class CMetAgainMedium : public CPassMedium {
 public:
  explicit CMetAgainMedium(CPassMedium& inner) : m_inner(inner) {}
  Start OpenFolder(const CString& dir) override {
    m_dir = dir;
    return m_inner.OpenFolder(dir);
  }
  std::unique_ptr<FindSource> List(FindEntry& first) override;
  Start StartJournal(const CString& journal) override { return m_inner.StartJournal(journal); }
  bool JournalContains(const CString& fullPath) override { return m_inner.JournalContains(fullPath); }
  void JournalAppend(const CString& fullPath) override { m_inner.JournalAppend(fullPath); }
  void FinishJournal() override { m_inner.FinishJournal(); }
  ProbeResult ProbeTarget(const CString& path) override { return m_inner.ProbeTarget(path); }
  void Rename(const CString& oldPath, const CString& newPath) override { m_inner.Rename(oldPath, newPath); }
  ProbeResult RenameIfFree(const CString& oldPath, const CString& newPath) override {
    return m_inner.RenameIfFree(oldPath, newPath);
  }
  bool FileState(const CString& path, CFileState& state) override { return m_inner.FileState(path, state); }
  bool IsSameFile(const CString& a, const CString& b) override { return m_inner.IsSameFile(a, b); }

 private:
  CPassMedium& m_inner;
  CString m_dir;
};

// A medium of its own over the inner one, owning it: for wiring that takes
// a medium by pointer.
template <class Inner>
class COwnMetAgainMedium : public CMetAgainMedium {
 public:
  COwnMetAgainMedium() : CMetAgainMedium(m_own) {}

 private:
  Inner m_own;
};
