// What the command line hears of a running pass: the progress bar's steps
// and the listing of each file renamed ("old -> new") or not renamed (with
// why), from the pass's own events, for the real pass and the dry run alike.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "FailureReason.h"
#include "Output.h"
#include "PassContract.h"
#include "ProgressBar.h"

class CPassListing : public CPassObserver {
 public:
  explicit CPassListing(COutput& output);

  // Before the pass: the directory whose files are named, the count of
  // target files, whether each file is listed and whether a bar is drawn.
  void Begin(const CString& dir, int total, bool listFiles, bool drawBar, int columns);
  // --json: each file listed as one JSON object a line (before Begin).
  void ChooseJson() { m_json = true; }
  // After the pass, or after a file error ended it: the bar's last state
  // stays on its line.
  void End();
  // A recursive run, before each folder's pass: its path inside the
  // directory given to Begin (folder by folder) and its full path. The
  // files are then named by their path inside that directory.
  void SetFolder(const std::vector<CString>& parts, const CString& path);

  // Around a note on standard error in the middle of a run.
  void HideBar() {
    if (m_bar) m_bar->Hide();
  }
  void ShowBar() {
    if (m_bar) m_bar->Show();
  }

  void OnExamined() override;
  void OnRenaming(const CString& oldPath, const CString& newPath) override;
  void OnRenamed(const CString& oldPath, const CString& newPath) override;
  void OnFailed(const CString& oldPath, const CString& newPath, ProbeResult why) override;
  // The user pressed Ctrl-C (Interrupt.h): the pass stops before its next file.
  bool Stopping() const override;

  // A file not renamed for a reason that names other things: `text`
  // (TrNoop, "failed: ...") with its operands filled in.
  void ListFailure(const CString& oldPath, const CString& newPath, const char* code, const char* text,
                   const std::vector<MessageOperand>& operands);

  // The rename that was under way when a file error ended the pass.
  bool RenameUnderWay(CString& oldPath, CString& newPath) const;
  // "old -> new" of two full paths, by the files' names.
  void WriteRename(OutStream stream, const CString& oldPath, const CString& newPath);

 private:
  void WriteFolderPrefix(OutStream stream);
  void List(const CString& oldPath, const CString& newPath, const FailureReason* failure,
            const std::vector<MessageOperand>& operands = {});
  // --json: one object a file.
  void ListAsJson(const CString& oldPath, const CString& newPath, const FailureReason* failure,
                  const std::vector<MessageOperand>& operands);
  // A file's path inside the directory given to Begin, as the names' bytes.
  std::string PathInDir(const CString& path) const;
  std::string JsonNameMembers(const char* key, const std::string& name) const;
  std::string TextWithReplacements(const std::string& name) const;

  COutput& m_output;
  std::unique_ptr<CProgressBar> m_bar;
  CString m_dir;
  std::vector<CString> m_folderParts;  // of the folder under m_dir whose pass runs
  CString m_folderPath;
  bool m_listFiles = true;
  bool m_json = false;
  bool m_underWay = false;
  CString m_underWayOld;
  CString m_underWayNew;
  // The new names taken so far, by CFile::NameKey: a name taken by an
  // earlier rename of the pass is told from one taken before it.
  std::unordered_set<std::string> m_renamedKeys;
};
