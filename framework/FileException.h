// The framework's file exception: raised when the file system refuses a
// rename or a removal. Only the framework's message-handler wrapper catches it.
#pragma once

#include "CString.h"

class CFileException {
 public:
  // The kinds, in the order of the string table (IDS_FILE_ERROR_BASE + kind).
  enum Cause {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
  };

  CFileException(int cause, long osError, const char* fileName = nullptr)
      : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

  // The kind of a Windows system error code; 0 is none.
  static int OsErrorToException(long osError);
  // The kind of a POSIX errno value.
  static int ErrnoToException(int err);

  // Raise the exception for a Windows error code (the Windows backend) or an
  // errno value (the POSIX backend); a code of 0 raises nothing.
  static void ThrowOsError(long osError, const char* fileName = nullptr);
  static void ThrowErrno(int err, const char* fileName = nullptr);

  // The kind's text with "%1" replaced by the file's name, or by the
  // unnamed-file text when the exception carries none.
  CString GetErrorMessage() const;

  int m_cause;
  long m_lOsError;
  CString m_strFileName;
};

// The text of a kind and the unnamed-file text, in the program's code page:
// the string table on Windows, the built-in texts on POSIX.
CString FileErrorText(int cause);
CString UnnamedFileText();
