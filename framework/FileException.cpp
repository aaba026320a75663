/*
 * Sorts system error codes into the exception's kinds and words the message for a kind. Windows
 * codes and errno values have separate tables because the same number means different things in
 * each; a thrower looks up the kind in its own table and stores it beside the raw code. The
 * message is built later from the kind and the file name alone.
 */
#include "FileException.h"

#include <cerrno>
#include <cstring>

namespace {

// One kind with its Windows codes. Unfilled places in `codes` are zero, which ends the lookup
// early; 0 can serve as the end mark because it means success and is answered before the search.
struct OsErrorKind {
  int cause;
  long codes[24];  // ends at the first 0
};

// Windows system error codes by kind; every other code is generic.
const OsErrorKind kOsErrorKinds[] = {
    {CFileException::fileNotFound, {2, 6, 18, 107}},
    {CFileException::badPath,
     {3, 15, 17, 34, 52, 53, 55, 67, 70, 85, 111, 123, 124, 125, 144, 154, 161, 206, 208, 267}},
    {CFileException::tooManyOpenFiles, {4, 36, 68, 113}},
    {CFileException::accessDenied, {5, 12, 19, 29, 54, 58, 64, 65, 71, 80, 82, 86, 170, 183, 999}},
    {CFileException::invalidFile, {11, 26, 60, 66, 114, 182, 191, 193}},
    {CFileException::removeCurrentDir, {16, 145}},
    {CFileException::directoryFull, {62}},
    {CFileException::badSeek, {24, 25, 27, 30, 131, 132}},
    {CFileException::hardIO, {20, 21, 22, 23, 57, 59, 88, 117, 995, 996, 997}},
    {CFileException::sharingViolation, {32}},
    {CFileException::lockViolation, {33, 108, 167}},
    {CFileException::diskFull, {39, 112}},
    {CFileException::endOfFile, {38}},
};

struct ErrnoKind {
  int err;
  int cause;
};

// errno values mapped onto the same kinds; EEXIST is access denied, as the
// Windows code 183 (already exists) is.
const ErrnoKind kErrnoKinds[] = {
    {ENOENT, CFileException::fileNotFound},   {EACCES, CFileException::accessDenied},
    {EPERM, CFileException::accessDenied},    {EEXIST, CFileException::accessDenied},
    {EROFS, CFileException::accessDenied},    {ENOSPC, CFileException::diskFull},
    {ENAMETOOLONG, CFileException::badPath},  {EBUSY, CFileException::sharingViolation},
    {EMFILE, CFileException::tooManyOpenFiles}, {EIO, CFileException::hardIO},
};

}  // namespace

int CFileException::OsErrorToException(long osError) {
  if (osError == 0) return none;
  for (const OsErrorKind& kind : kOsErrorKinds) {
    for (long code : kind.codes) {
      if (code == 0) break;
      if (code == osError) return kind.cause;
    }
  }
  // A failure in no row still gets a kind, so a nonzero code never comes back as none.
  return genericException;
}

int CFileException::ErrnoToException(int err) {
  if (err == 0) return none;
  for (const ErrnoKind& kind : kErrnoKinds) {
    if (kind.err == err) return kind.cause;
  }
  return genericException;
}

void CFileException::ThrowOsError(long osError, const char* fileName) {
  // Returns normally for 0, so a caller can pass on a result without testing it first.
  if (osError != 0) throw CFileException(OsErrorToException(osError), osError, fileName);
}

void CFileException::ThrowErrno(int err, const char* fileName) {
  // The exception keeps the errno itself as its system code, so that number is not to be read as a
  // Windows one.
  if (err != 0) throw CFileException(ErrnoToException(err), err, fileName);
}

// Copies the text byte by byte, putting the name in for each "%1". The name is appended whole and
// not scanned again, so a file called "a%1" appears as it is. In code page 932 "%" is never a
// trail byte, so no character is split.
CString CFileException::GetErrorMessage() const {
  const CString text = FileErrorText(m_cause);
  const CString name = m_strFileName.IsEmpty() ? UnnamedFileText() : m_strFileName;
  CString message;
  for (int pos = 0; pos < text.GetLength();) {
    if (text.GetAt(pos) == '%' && pos + 1 < text.GetLength() && text.GetAt(pos + 1) == '1') {
      message += name;
      pos += 2;
    } else {
      message += text.GetAt(pos);
      ++pos;
    }
  }
  return message;
}
