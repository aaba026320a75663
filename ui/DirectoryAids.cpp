#include "DirectoryAids.h"

#include <cstring>

#include "Mbcs.h"
#include "RenameDlg.h"
#include "WinApp.h"

LRESULT CDropPathEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_DROPFILES) return CEdit::WindowProc(message, wParam, lParam);
  HDROP drop = reinterpret_cast<HDROP>(wParam);
  char path[260] = "";
  // A drop whose first item cannot be read leaves the field as it was.
  if (::DragQueryFileA(drop, 0, path, sizeof path) > 0) SetWindowText(path);
  ::DragFinish(drop);
  return 0;
}

LRESULT CStepProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != UM_PROGRESS_STEP) return CProgressCtrl::WindowProc(message, wParam, lParam);
  SendMessage(PBM_STEPIT);
  return 0;
}

namespace {

PIDLIST_ABSOLUTE ShellBrowse(BROWSEINFOA* request) { return ::SHBrowseForFolderA(request); }
BOOL ShellGetPath(PCIDLIST_ABSOLUTE item, char* path) { return ::SHGetPathFromIDListA(item, path); }

}  // namespace

const FolderChooserCalls kShellFolderChooser = {ShellBrowse, ShellGetPath};

int BrowseForDirectory(char* buffer, const FolderChooserCalls& calls) {
  BROWSEINFOA request = {};
  request.hwndOwner = AfxGetMainWndHandle();
  request.pidlRoot = nullptr;
  request.pszDisplayName = buffer;
  request.lpszTitle = "フォルダの選択";
  request.ulFlags = BIF_RETURNONLYFSDIRS;
  request.lpfn = nullptr;
  request.lParam = 0;

  PIDLIST_ABSOLUTE item = calls.browse(&request);
  if (!item) return -11;
  if (!calls.getPath(item, buffer)) {
    ::CoTaskMemFree(item);
    return -10;
  }
  // One trailing backslash goes, judged on characters: the second byte of a
  // double-byte character (as in 表 or ソ) is no backslash. A drive root
  // "Z:\" becomes "Z:".
  const int length = static_cast<int>(std::strlen(buffer));
  const int last = LastCharStart(buffer, length);
  if (last >= 0 && buffer[last] == '\\') buffer[last] = '\0';
  ::CoTaskMemFree(item);
  return 0;
}

void CRenameDlg::OnBrowse() {
  char path[261] = {};
  const int result = BrowseForDirectory(path);
  if (result == -10) {
    ::MessageBoxA(m_hWnd, "ディレクトリ選択エラー", "ディレクトリ選択エラー", MB_OK | MB_ICONWARNING);
    return;
  }
  if (result != 0) return;
  m_editDir.SetWindowText(path);
  m_editSearch.SetFocus();
}
