#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "NameCalls.h"
#include "TextFile.h"
#include "VolumeCache.h"

namespace {

// The file's index, creation time, size and last write, asked of the open
// file itself (NtQueryInformationFile, on every NT).
// GetFileInformationByHandle would also ask for the volume's serial number,
// which under Wine is a request to its mount manager, another process, on
// every call.
struct StatusBlock {
  union {
    LONG Status;
    PVOID Pointer;
  };
  ULONG_PTR Information;
};
struct BasicInformation {
  LARGE_INTEGER CreationTime, LastAccessTime, LastWriteTime, ChangeTime;
  ULONG FileAttributes;
};
struct StandardInformation {
  LARGE_INTEGER AllocationSize, EndOfFile;
  ULONG NumberOfLinks;
  BOOLEAN DeletePending, Directory;
};
struct InternalInformation {
  LARGE_INTEGER IndexNumber;
};
constexpr int kFileBasicInformation = 4;
constexpr int kFileStandardInformation = 5;
constexpr int kFileInternalInformation = 6;

bool QueryFile(HANDLE handle, void* info, ULONG size, int kind) {
  using Query = LONG(WINAPI*)(HANDLE, StatusBlock*, PVOID, ULONG, int);
  static const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationFile")));
  StatusBlock io{};
  return query && query(handle, &io, info, size, kind) >= 0;
}

// Everything but the volume, from the open file alone.
bool HandleStateOnVolume(HANDLE handle, uint64_t volume, CFileState& state) {
  BasicInformation basic{};
  StandardInformation standard{};
  InternalInformation internal{};
  if (!QueryFile(handle, &basic, sizeof basic, kFileBasicInformation) ||
      !QueryFile(handle, &standard, sizeof standard, kFileStandardInformation) ||
      !QueryFile(handle, &internal, sizeof internal, kFileInternalInformation)) {
    return false;
  }
  state = CFileState();
  state.volume = volume;
  state.index = static_cast<uint64_t>(internal.IndexNumber.QuadPart);
  state.size = static_cast<uint64_t>(standard.EndOfFile.QuadPart);
  state.modified = static_cast<uint64_t>(basic.LastWriteTime.QuadPart);
  // Wine 8 answers the last write for the creation time (Linux gives it no
  // birth time): equal to it, it tells nothing.
  if (basic.CreationTime.QuadPart != basic.LastWriteTime.QuadPart) {
    state.born = static_cast<uint64_t>(basic.CreationTime.QuadPart);
  }
  state.directory = standard.Directory != FALSE;
  return true;
}

bool HandleVolume(HANDLE handle, uint64_t& volume) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  volume = info.dwVolumeSerialNumber;
  return true;
}

// The state of the file open under `path`, its volume asked once per folder
// while a CVolumeScope lives.
bool PathHandleState(const char* path, HANDLE handle, CFileState& state) {
  uint64_t volume = 0;
  if (!KnownVolume(path, volume)) {
    if (!HandleVolume(handle, volume)) return false;
    RememberVolume(path, volume);
  }
  return HandleStateOnVolume(handle, volume, state);
}

}  // namespace

std::FILE* OpenTextStream(const char* path, bool append, CFileState& opened) {
  std::FILE* stream = nullptr;
  if (append) {
    // "at" creates a missing file and never truncates; text mode turns LF
    // into CR LF on writing and back on reading.
    // The pass keeps its journal open for appending; others may still
    // remove or replace it meanwhile (as they could between two opens),
    // which the pass then sees under the path.
    HANDLE handle = names::OpenPath(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_APPEND | _O_TEXT | _O_WRONLY);
    if (fd < 0) {
      CloseHandle(handle);
      return nullptr;
    }
    stream = _fdopen(fd, "at");
    if (!stream) {
      _close(fd);
      return nullptr;
    }
    std::setvbuf(stream, nullptr, _IONBF, 0);
  } else {
    // Reading asks for read access only, so a read-only journal is read as
    // any other; a missing one is created empty.
    HANDLE handle = names::OpenPath(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_TEXT);
    if (fd < 0) {
      CloseHandle(handle);
      return nullptr;
    }
    stream = _fdopen(fd, "rt");
    if (!stream) _close(fd);
  }
  if (stream) {
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    if (handle == -1 || !PathHandleState(path, reinterpret_cast<HANDLE>(handle), opened)) opened = CFileState();
  }
  return stream;
}

bool StreamState(std::FILE* stream, CFileState& state) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  uint64_t volume = 0;
  return handle != -1 && HandleVolume(reinterpret_cast<HANDLE>(handle), volume) &&
         HandleStateOnVolume(reinterpret_cast<HANDLE>(handle), volume, state);
}

bool StreamStateOnVolume(std::FILE* stream, uint64_t volume, CFileState& state) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  return handle != -1 && HandleStateOnVolume(reinterpret_cast<HANDLE>(handle), volume, state);
}

int64_t ModifiedSeconds(const CFileState& state) {
  // A FILETIME: 100 ns since 1601-01-01 UTC.
  return static_cast<int64_t>(state.modified / 10000000u) - 11644473600LL;
}

bool CFile::GetState(const char* path, CFileState& state) {
  HANDLE handle = names::OpenPath(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool ok = PathHandleState(path, handle, state);
  CloseHandle(handle);
  return ok;
}
