// Message maps: tables of entries, each naming a message (and for commands
// the control or menu id and notification code) and a handler. A map's
// entries are searched in order; then its base's map.
#pragma once

#include <windows.h>

class CCmdTarget;

// The handler, kept with its own signature.
union AfxHandler {
  void (CCmdTarget::*plain)();
  void (CCmdTarget::*sysCommand)(UINT, LPARAM);
  HCURSOR (CCmdTarget::*queryIcon)();
};

// The handler's signature, recorded with the entry.
enum class AfxSig {
  Void,        // void ()                      commands, WM_PAINT
  SysCommand,  // void (UINT id, LPARAM pos)   WM_SYSCOMMAND
  QueryIcon,   // HCURSOR ()                   WM_QUERYDRAGICON
};

struct MessageMapEntry {
  UINT message;
  UINT code;  // WM_COMMAND: the notification code (0: a click or a menu command)
  UINT id;    // WM_COMMAND: the control or menu id
  AfxSig sig;
  AfxHandler handler;
};

struct MessageMap {
  const MessageMap* base;
  const MessageMapEntry* entries;
  size_t count;
};

// Entry makers, so that a map reads as a table of its messages.
template <class T>
MessageMapEntry CommandEntry(UINT id, void (T::*handler)()) {
  MessageMapEntry entry = {WM_COMMAND, 0, id, AfxSig::Void, {}};
  entry.handler.plain = static_cast<void (CCmdTarget::*)()>(handler);
  return entry;
}
template <class T>
MessageMapEntry PaintEntry(void (T::*handler)()) {
  MessageMapEntry entry = {WM_PAINT, 0, 0, AfxSig::Void, {}};
  entry.handler.plain = static_cast<void (CCmdTarget::*)()>(handler);
  return entry;
}
template <class T>
MessageMapEntry SysCommandEntry(void (T::*handler)(UINT, LPARAM)) {
  MessageMapEntry entry = {WM_SYSCOMMAND, 0, 0, AfxSig::SysCommand, {}};
  entry.handler.sysCommand = static_cast<void (CCmdTarget::*)(UINT, LPARAM)>(handler);
  return entry;
}
template <class T>
MessageMapEntry QueryDragIconEntry(HCURSOR (T::*handler)()) {
  MessageMapEntry entry = {WM_QUERYDRAGICON, 0, 0, AfxSig::QueryIcon, {}};
  entry.handler.queryIcon = static_cast<HCURSOR (CCmdTarget::*)()>(handler);
  return entry;
}

// Anything that has a message map: windows and the application.
class CCmdTarget {
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget() = default;

  virtual const MessageMap* GetMessageMap() const;

  // Finds the first entry for the message along the map chain and calls its
  // handler. False when no entry names it.
  bool DispatchMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
};
