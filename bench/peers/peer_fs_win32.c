/* The peers' file-system calls over the ANSI Win32 API, as the Windows
 * Nomvane makes them: FindFirstFileA for listings and lookups, CreateFileA
 * with CREATE_NEW, DeleteFileA, MoveFileA, and the journal through the C
 * run-time's text streams. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "peer_fs.h"
#include "peer_name.h"

/* `find` and `data` are filled together when the list is opened, so the first entry is already
   waiting in `data` before peer_list_next is ever called. */
struct peer_list {
  HANDLE find;
  int started;
  char pattern[PEER_PATH_MAX];
  WIN32_FIND_DATAA data;
};

peer_list *peer_list_open(const char *dir) {
  peer_list *list = calloc(1, sizeof *list);
  if (!list) return NULL;
  /* The pattern needs the directory, a separator and three more bytes with a terminator, so a
     directory of 4091 bytes still fits and one of 4092 is refused. */
  if (peer_join(list->pattern, sizeof list->pattern, dir, PEER_SEP, "*.*") != 0) {
    free(list);
    return NULL;
  }
  list->find = FindFirstFileA(list->pattern, &list->data);
  if (list->find == INVALID_HANDLE_VALUE) {
    free(list);
    return NULL;
  }
  return list;
}

const char *peer_list_next(peer_list *list) {
  for (;;) {
    /* The first call must use the entry that FindFirstFileA delivered; advancing at once would
       lose it. */
    if (list->started && !FindNextFileA(list->find, &list->data)) return NULL;
    list->started = 1;
    /* "." and ".." are directories. */
    if (list->data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)) continue;
    /* This points into the list's own find data, which the next FindNextFileA overwrites. */
    return list->data.cFileName;
  }
}

void peer_list_close(peer_list *list) {
  FindClose(list->find);
  free(list);
}

int peer_exists(const char *path) {
  WIN32_FIND_DATAA data;
  const HANDLE find = FindFirstFileA(path, &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  FindClose(find);
  return 1;
}

int peer_create_new(const char *path) {
  /* Share mode 0 keeps others out while the handle is open, so it has to be closed before
     peer_remove can delete the probe. */
  const HANDLE file = CreateFileA(path, GENERIC_READ, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return -1;
  CloseHandle(file);
  return 0;
}

int peer_remove(const char *path) { return DeleteFileA(path) ? 0 : -1; }

int peer_rename(const char *from, const char *to) { return MoveFileA(from, to) ? 0 : -1; }

int peer_temp_dir(char *buffer, size_t size) {
  const DWORD length = GetTempPathA((DWORD)size, buffer);
  /* On success the length excludes the terminator; for a buffer too small it is the size needed,
     so a value of `size` or more means no path was stored. */
  return length > 0 && length < size ? 0 : -1;
}

void peer_journal_append(const char *journal, const char *line) {
  FILE *stream = fopen(journal, "at");
  if (!stream) return;
  fputs(line, stream);
  fputc('\n', stream);
  fflush(stream);
  fclose(stream);
}

int peer_journal_contains(const char *journal, const char *line) {
  char text[PEER_PATH_MAX];
  int found = 0;
  /* "a+" creates a missing journal and never truncates it. */
  FILE *stream = fopen(journal, "a+t");
  if (!stream) return 0;
  fseek(stream, 0, SEEK_SET);
  while (!found && fgets(text, sizeof text, stream)) {
    const size_t length = strlen(text);
    /* Text mode has already turned a CR LF pair into one newline, so a single byte is cut before
       the comparison. */
    if (length > 0 && text[length - 1] == '\n') text[length - 1] = '\0';
    found = strcmp(text, line) == 0;
  }
  fclose(stream);
  return found;
}
