#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "TextFile.h"

namespace {

CFileState StateOf(const BY_HANDLE_FILE_INFORMATION& info) {
  CFileState state;
  state.volume = info.dwVolumeSerialNumber;
  state.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  state.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  state.modified = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                   info.ftLastWriteTime.dwLowDateTime;
  return state;
}

bool HandleState(HANDLE handle, CFileState& state) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  state = StateOf(info);
  return true;
}

}  // namespace

std::FILE* OpenTextStream(const char* path, bool append, CFileState& opened) {
  std::FILE* stream = nullptr;
  if (append) {
    // "at" creates a missing file and never truncates; text mode turns LF
    // into CR LF on writing and back on reading.
    stream = std::fopen(path, "at");
    if (stream) std::setvbuf(stream, nullptr, _IONBF, 0);
  } else {
    // Reading asks for read access only, so a read-only journal is read as
    // any other; a missing one is created empty.
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_TEXT);
    if (fd < 0) {
      CloseHandle(handle);
      return nullptr;
    }
    stream = _fdopen(fd, "rt");
    if (!stream) _close(fd);
  }
  if (stream && !StreamState(stream, opened)) opened = CFileState();
  return stream;
}

bool StreamState(std::FILE* stream, CFileState& state) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  return handle != -1 && HandleState(reinterpret_cast<HANDLE>(handle), state);
}

bool CFile::GetState(const char* path, CFileState& state) {
  HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool ok = HandleState(handle, state);
  CloseHandle(handle);
  return ok;
}
