/*
 * Finds the handler for a message by walking the maps from the object's own, which the virtual
 * GetMessageMap gives, along the base links, and calls it with the arguments its recorded
 * signature asks for. The map of CCmdTarget is empty and has no base, which ends the walk.
 */
#include "CmdTarget.h"

const MessageMap* CCmdTarget::GetMessageMap() const {
  static const MessageMap map = {nullptr, nullptr, 0};
  return &map;
}

namespace {

bool Matches(const MessageMapEntry& entry, UINT message, WPARAM wParam) {
  if (entry.message != message) return false;
  if (message != WM_COMMAND) return true;
  // A wParam of 0x00010002 means id 2 with code 1.
  return entry.id == LOWORD(wParam) && entry.code == HIWORD(wParam);
}

}  // namespace

bool CCmdTarget::DispatchMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  for (const MessageMap* map = GetMessageMap(); map; map = map->base) {
    for (size_t i = 0; i < map->count; ++i) {
      const MessageMapEntry& entry = map->entries[i];
      if (!Matches(entry, message, wParam)) continue;
      // Stays the result for handlers that return nothing.
      result = 0;
      switch (entry.sig) {
        case AfxSig::Void:
          (this->*entry.handler.plain)();
          break;
        case AfxSig::SysCommand:
          (this->*entry.handler.sysCommand)(static_cast<UINT>(wParam), lParam);
          break;
        case AfxSig::QueryIcon:
          result = reinterpret_cast<LRESULT>((this->*entry.handler.queryIcon)());
          break;
      }
      return true;
    }
  }
  return false;
}
