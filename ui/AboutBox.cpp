/*
 * Builds the dialog from its template; its empty message map defers to CDialog's.
 */
#include "AboutBox.h"

#include "resource.h"

CAboutBox::CAboutBox() : CDialog(IDD_ABOUTBOX) {}

const MessageMap* CAboutBox::GetMessageMap() const {
  static const MessageMap map = {CDialog::GetMessageMap(), nullptr, 0};
  return &map;
}
