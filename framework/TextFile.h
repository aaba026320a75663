// A text file read and appended line by line through the run-time library's
// streams in text mode (CR LF line ends on Windows, LF on POSIX).
#pragma once

#include <cstdio>

#include "CString.h"
#include "File.h"

class CTextFile {
 public:
  CTextFile();
  CTextFile(const CTextFile&) = delete;
  CTextFile& operator=(const CTextFile&) = delete;
  ~CTextFile() { Close(); }

  // Both create the file, empty and readable and writable by its owner, when
  // it is missing, and never truncate it. On POSIX they refuse a path that is
  // a symbolic link or not a regular file owned by the user: such files may
  // lie in a directory that others can write.
  bool OpenForReading(const char* path);
  bool OpenForAppend(const char* path);
  void Close();
  bool IsOpen() const { return m_stream != nullptr; }

  // Reads the next whole line, of any length, without its line end: CR LF
  // on Windows; LF on POSIX, where a CR before it stays in the line. False
  // when nothing is left to read or on an error; a last line without a line
  // end is still read.
  bool ReadLine(CString& line);
  // Writes the text and a line end, in one write to the file.
  bool WriteLine(const char* text);

  // The state of the open file (see CFileState); false when not open.
  bool GetState(CFileState& state) const;
  // Its state as the open found it.
  const CFileState& OpenedState() const { return m_opened; }

  // Takes over an open stream; for backends and tests.
  void Attach(std::FILE* stream) { Close(); m_stream = stream; }

 private:
  static constexpr int kChunkSize = 512;
  std::FILE* m_stream = nullptr;
  CFileState m_opened;
  // ReadLine's buffer for fgets. Between reads it holds nothing but a byte
  // that is neither LF nor zero, so that what a read stored can be told
  // from the rest.
  char m_chunk[kChunkSize];
};

// The platform's opening of a text stream; creates when missing. An append
// stream is unbuffered: each line goes to the file in one write. `opened`
// receives the file's state at the open.
std::FILE* OpenTextStream(const char* path, bool append, CFileState& opened);
// The platform's state of an open stream's file.
bool StreamState(std::FILE* stream, CFileState& state);
// The same for a file known to lie on `volume` (its state's volume as its
// open found it), without asking for the volume again.
bool StreamStateOnVolume(std::FILE* stream, uint64_t volume, CFileState& state);
