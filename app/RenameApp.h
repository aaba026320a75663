// The application object: runs the whole program from its initialisation hook.
#pragma once

#include "WinApp.h"

class CRenameApp : public CWinApp {
 public:
  CRenameApp() = default;
  ~CRenameApp() override = default;

  bool InitInstance() override;
  const MessageMap* GetMessageMap() const override;
};
