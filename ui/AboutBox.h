// The About box: the program's icon, name, version and the maker's notice.
#pragma once

#include "Dialog.h"

class CAboutBox : public CDialog {
 public:
  CAboutBox();
  ~CAboutBox() override = default;

  const MessageMap* GetMessageMap() const override;

 protected:
  void DoDataExchange(CDataExchange*) override {}
};
