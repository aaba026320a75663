#include "MetAgainMedium.h"

#include <utility>

#include "Platform.h"

namespace {

// No listed entry has every attribute bit.
constexpr uint32_t kNotLookedUp = 0xFFFFFFFF;

std::vector<CString>& Names() {
  static std::vector<CString> names;
  return names;
}

// The real entries, then each name looked up as it becomes current.
class MetAgainSource : public FindSource {
 public:
  MetAgainSource(std::unique_ptr<FindSource> real, CString dir, std::vector<CString> names)
      : m_real(std::move(real)), m_dir(std::move(dir)), m_names(std::move(names)) {}
  bool Next(FindEntry& entry) override {
    if (m_real && m_real->Next(entry)) return true;
    m_real.reset();
    if (m_taken >= m_names.size()) return false;
    entry = FindEntry();
    entry.name = m_names[m_taken++];
    entry.attributes = kNotLookedUp;
    return true;
  }
  // A name is looked up only as the pass reaches it, after what the pass
  // did before it; by its path, as this is the test's own view of the disk.
  void Reached(FindEntry& entry) override {
    if (entry.attributes != kNotLookedUp) return;
    const CString name = entry.name;
    if (!StartPlatformFind(m_dir + kPathSeparator + name, entry)) {
      entry = FindEntry();
      entry.name = ".";
    }
  }

 private:
  std::unique_ptr<FindSource> m_real;
  CString m_dir;
  std::vector<CString> m_names;
  size_t m_taken = 0;
};

}  // namespace

MetAgain::MetAgain(std::vector<CString> names) : m_before(std::move(Names())) { Names() = std::move(names); }

MetAgain::~MetAgain() { Names() = std::move(m_before); }

std::unique_ptr<FindSource> CMetAgainMedium::List(FindEntry& first) {
  std::unique_ptr<FindSource> real = CForwardingMedium::List(first);
  if (Names().empty()) return real;
  const bool listed = real != nullptr;
  auto source = std::make_unique<MetAgainSource>(std::move(real), m_dir, Names());
  // `first` holds the real listing's first entry, or there was none.
  if (!listed && !source->Next(first)) return nullptr;
  return source;
}
