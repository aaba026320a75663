/* The file-system calls of the peer programs, one function each, so that
 * the loops in bare_loop.c and per_file.c read the same on both systems.
 * peer_fs_posix.c and peer_fs_win32.c make each one the single system call
 * (or the few calls) that a plain C program would make for it.
 */
#ifndef PEER_FS_H
#define PEER_FS_H

#include <stddef.h>

#ifdef _WIN32
#define PEER_SEP '\\'
#else
#define PEER_SEP '/'
#endif

/* Paths and names are byte strings; this is room enough for any of ours. */
#define PEER_PATH_MAX 4096

typedef struct peer_list peer_list;

/* A live listing of `dir`: entries renamed while it runs may be met again. */
peer_list *peer_list_open(const char *dir);
/* The next entry that is a regular (not a directory), non-hidden file, and
 * its name; NULL at the end. The name stays valid until the next call. */
const char *peer_list_next(peer_list *list);
void peer_list_close(peer_list *list);

/* 1 when an entry (file or directory) exists under the path. */
int peer_exists(const char *path);
/* Creates an empty file, never opening an existing one; 0 on success. */
int peer_create_new(const char *path);
/* 0 on success. */
int peer_remove(const char *path);
/* Never replaces an existing entry; 0 on success. */
int peer_rename(const char *from, const char *to);

/* The temporary directory, ending in a separator; 0 on success. */
int peer_temp_dir(char *buffer, size_t size);
/* Opens the journal for appending (creating it when missing, never
 * truncating it), writes the line and a line end, flushes and closes. */
void peer_journal_append(const char *journal, const char *line);
/* Opens the journal for reading (creating it empty when missing) and
 * reads it from its start: 1 when one of its lines is exactly `line`. */
int peer_journal_contains(const char *journal, const char *line);

#endif
