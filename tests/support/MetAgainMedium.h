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

class CMetAgainMedium : public CForwardingMedium {
 public:
  explicit CMetAgainMedium(CPassMedium& inner) : CForwardingMedium(inner) {}
  Start OpenFolder(const CString& dir) override {
    m_dir = dir;
    return CForwardingMedium::OpenFolder(dir);
  }
  std::unique_ptr<FindSource> List(FindEntry& first) override;

 private:
  CString m_dir;
};

// A medium of its own over the inner one, owning it: for wiring that takes
// a medium by pointer.
template <class Owned>
class COwnMetAgainMedium : public CMetAgainMedium {
 public:
  COwnMetAgainMedium() : CMetAgainMedium(m_own) {}

 private:
  Owned m_own;
};
