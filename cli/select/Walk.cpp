/*
 * Lists a folder tree from the top down, and later opens the listed folders again one at a time
 * for the run. The walk is depth first: a folder's item goes into the list before those of its
 * subfolders, which are sorted and then opened from the folder still open above them. The holding
 * part checks a reopened folder against the identity that the walk recorded, so it needs the
 * items' parts and identities unchanged.
 */
#include "Walk.h"

#include <algorithm>
#include <map>

#include "Mbcs.h"
#include "Platform.h"
#include "plan/NaturalOrder.h"

namespace {

class CTreeWalk {
 public:
  CTreeWalk(const CWalkRule& rule, std::vector<CWalkItem>& items) : m_rule(rule), m_items(items) {}

  // The folder just opened as `item` at `depth`: listed, unless the walk
  // met it before, and its subfolders walked in turn.
  void Enter(CWalkFolder& folder, CWalkItem item, int depth) {
    const auto met = m_met.find(item.identity);
    if (met != m_met.end()) {
      item.kind = CWalkItem::metBefore;
      item.firstParts = m_items[met->second].parts;
      m_items.push_back(std::move(item));
      return;
    }
    // The index is right because every path below pushes this item before a subfolder is entered.
    // A push placed between the two would make firstParts come from the wrong item.
    m_met.emplace(item.identity, m_items.size());
    // With maxDepth 0 the root is pushed but not listed; with 1 its subfolders are pushed and not
    // listed. A folder at the limit that opens but could not be listed is therefore not reported
    // as unreadable.
    if (m_rule.maxDepth >= 0 && depth >= m_rule.maxDepth) {
      m_items.push_back(std::move(item));
      return;
    }
    std::vector<CSubfolder> subfolders;
    WalkError error = WalkError::other;
    if (!folder.ListSubfolders(subfolders, m_rule.sort == SortKey::mtime, error)) {
      item.kind = CWalkItem::unreadable;
      item.error = error;
      m_items.push_back(std::move(item));
      return;
    }
    // Copies, as the item is moved away next, and a reference into m_items would dangle once the
    // recursion makes the vector grow.
    const std::vector<CString> parts = item.parts;
    const CString path = item.path;
    m_items.push_back(std::move(item));
    const CEntryOrder order(ResolvedCharRule(), m_rule.sort, m_rule.reverse);
    const auto keyOf = [](const CSubfolder& sub) {
      CSortedEntry key;
      key.name = sub.name;
      key.mtime = sub.mtime;
      return key;
    };
    std::sort(subfolders.begin(), subfolders.end(),
              [&order, &keyOf](const CSubfolder& a, const CSubfolder& b) { return order(keyOf(a), keyOf(b)); });
    for (const CSubfolder& sub : subfolders) {
      if (sub.hidden && !m_rule.hidden) continue;
      CWalkItem child;
      child.parts = parts;
      child.parts.push_back(sub.name);
      child.path = path + kPathSeparator + sub.name;
      CWalkFolder opened;
      if (!opened.OpenChild(folder, sub.name, child.identity, error)) {
        // A folder replaced by a link since the listing is no folder of
        // the tree any more, as a link is none.
        if (error == WalkError::link) continue;
        // A subfolder that cannot be opened costs its own subtree alone; the loop goes on with its
        // siblings.
        child.kind = CWalkItem::unreadable;
        child.error = error;
        m_items.push_back(std::move(child));
        continue;
      }
      // `opened` stays open until this returns, so the walk keeps one folder open for each level
      // it is deep and closes it before the next sibling.
      Enter(opened, std::move(child), depth + 1);
    }
  }

 private:
  const CWalkRule& m_rule;
  std::vector<CWalkItem>& m_items;
  std::map<CFolderIdentity, size_t> m_met;  // identity, index of its item
};

}  // namespace

std::vector<CWalkItem> WalkTree(const CString& dir, const CWalkRule& rule) {
  std::vector<CWalkItem> items;
  CWalkItem root;
  root.path = dir;
  CWalkFolder folder;
  WalkError error = WalkError::other;
  if (!folder.OpenRoot(dir, root.identity, error)) {
    root.kind = CWalkItem::unreadable;
    root.error = error;
    items.push_back(std::move(root));
    return items;
  }
  CTreeWalk(rule, items).Enter(folder, std::move(root), 0);
  return items;
}

const CHeldFolder* CTreeHolds::Hold(const CWalkItem& item) {
  // What is held already of the item's path stays held.
  size_t common = 0;
  while (common < m_parts.size() && common < item.parts.size() && m_parts[common] == item.parts[common]) ++common;
  if (m_chain.empty()) {
    auto root = std::make_unique<CHeldFolder>();
    if (root->Open(m_dir) != CHeldFolder::Hold::held) return nullptr;
    m_chain.push_back(std::move(root));
    common = 0;
  }
  // Let go of deepest first.
  while (m_chain.size() > common + 1) m_chain.pop_back();
  // m_chain is always one longer than m_parts once the root is held. From a/b to a/c, common is 1:
  // the chain is cut to the root and a, and c is then opened below a. Both grow together after a
  // successful open, so a failure midway leaves them in step for the next call.
  m_parts.resize(common);
  for (size_t k = common; k < item.parts.size(); ++k) {
    auto below = std::make_unique<CHeldFolder>();
    if (below->OpenBelow(*m_chain.back(), item.parts[k]) != CHeldFolder::Hold::held) return nullptr;
    m_chain.push_back(std::move(below));
    m_parts.push_back(item.parts[k]);
  }
  // Opening by name proves just that some folder has that name; the identity tells whether it is
  // the one walked.
  if (m_chain.back()->Identity() != IdentityText(item.identity)) return nullptr;
  return m_chain.back().get();
}
