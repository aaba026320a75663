// A modal dialog built from a dialog template of the program's resources.
#pragma once

#include "Wnd.h"

// The data exchange's context: binding controls to members, in the order
// of the calls.
class CDataExchange {
 public:
  explicit CDataExchange(CWnd* dialog) : m_pDlgWnd(dialog) {}
  CWnd* m_pDlgWnd;
};

// Binds `control` to the dialog's control `id`.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

class CDialog : public CWnd {
 public:
  // `parent` none: the owner is the application's main window, unless this
  // dialog is that window.
  explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

  // Creates the window from the template, runs OnInitDialog, shows it,
  // dispatches its messages until it ends; the end code, or -1 when the
  // window could not be created.
  virtual INT_PTR DoModal();
  void EndDialog(int result) const { ::EndDialog(m_hWnd, result); }

  UINT GetTemplateId() const { return m_nIDTemplate; }

  // The framework's own initialisation: the data exchange. The result says
  // whether the framework is to give the focus to the first control.
  virtual BOOL OnInitDialog();
  virtual void DoDataExchange(CDataExchange*) {}
  // IDOK and IDCANCEL of the framework dialog's map: end the dialog.
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }

  const MessageMap* GetMessageMap() const override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void CallOnOK() { OnOK(); }
  void CallOnCancel() { OnCancel(); }

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;
};
