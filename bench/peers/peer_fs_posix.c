/* The peers' file-system calls over POSIX, as the native Nomvane makes
 * them: renameat2 with RENAME_NOREPLACE, create-new with O_EXCL, and the
 * journal in the temporary directory opened without following links and
 * refused unless it is a regular file of ours. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "peer_fs.h"
#include "peer_name.h"

struct peer_list {
  DIR *dir;
  char path[PEER_PATH_MAX];
};

peer_list *peer_list_open(const char *dir) {
  const size_t length = strlen(dir);
  peer_list *list = calloc(1, sizeof *list);
  if (!list) return NULL;
  list->dir = opendir(dir);
  if (!list->dir || length >= sizeof list->path) {
    if (list->dir) closedir(list->dir);
    free(list);
    return NULL;
  }
  memcpy(list->path, dir, length + 1);
  return list;
}

const char *peer_list_next(peer_list *list) {
  struct dirent *entry;
  while ((entry = readdir(list->dir)) != NULL) {
    if (entry->d_name[0] == '.') continue; /* hidden, and "." and ".." */
    if (entry->d_type == DT_DIR) continue;
    if (entry->d_type == DT_UNKNOWN) {
      char path[PEER_PATH_MAX];
      struct stat st;
      if (peer_join(path, sizeof path, list->path, PEER_SEP, entry->d_name) != 0) continue;
      if (lstat(path, &st) == 0 && S_ISDIR(st.st_mode)) continue;
    }
    return entry->d_name;
  }
  return NULL;
}

void peer_list_close(peer_list *list) {
  closedir(list->dir);
  free(list);
}

int peer_exists(const char *path) {
  struct stat st;
  return lstat(path, &st) == 0;
}

int peer_create_new(const char *path) {
  const int fd = open(path, O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return -1;
  close(fd);
  return 0;
}

int peer_remove(const char *path) { return unlink(path); }

int peer_rename(const char *from, const char *to) { return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE); }

int peer_temp_dir(char *buffer, size_t size) {
  const char *dir = getenv("TMPDIR");
  size_t length;
  if (!dir || !*dir) dir = "/tmp";
  length = strlen(dir);
  if (length + 2 > size) return -1;
  memcpy(buffer, dir, length + 1);
  if (buffer[length - 1] != '/') buffer[length] = '/', buffer[length + 1] = '\0';
  return 0;
}

/* The journal's open: creates it owner-only, and refuses anything but a
 * regular file of ours (the temporary directory may be shared). */
static int open_journal(const char *journal, int flags) {
  struct stat st;
  const int fd = open(journal, flags | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return -1;
  }
  return fd;
}

void peer_journal_append(const char *journal, const char *line) {
  const size_t length = strlen(line);
  const int fd = open_journal(journal, O_WRONLY | O_APPEND);
  if (fd < 0) return;
  if (length < PEER_PATH_MAX) {
    char buffer[PEER_PATH_MAX + 1];
    memcpy(buffer, line, length);
    buffer[length] = '\n';
    if (write(fd, buffer, length + 1) < 0) { /* passed over, as in Nomvane */
    }
  }
  close(fd);
}

int peer_journal_contains(const char *journal, const char *line) {
  char *text = NULL;
  size_t capacity = 0;
  ssize_t length;
  int found = 0;
  FILE *stream;
  const int fd = open_journal(journal, O_RDONLY);
  if (fd < 0) return 0;
  stream = fdopen(fd, "r");
  if (!stream) {
    close(fd);
    return 0;
  }
  while (!found && (length = getline(&text, &capacity, stream)) >= 0) {
    if (length > 0 && text[length - 1] == '\n') text[--length] = '\0';
    found = strcmp(text, line) == 0;
  }
  free(text);
  fclose(stream);
  return found;
}
