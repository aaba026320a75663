/* nv_peer_work [--reread] DIR SEARCH REPLACEMENT: the file-system work that
 * Nomvane's pass does for every file, written as a plain C program; the
 * yardstick for the engine. For every regular, non-hidden file of the live
 * listing:
 *   - journal lookup of its full path: in an in-memory index of the paths
 *     appended so far (a hash set), or with --reread by reading the journal
 *     file from its start, as the pass was first written;
 *   - when the name holds the search text: a lookup of the new full path,
 *     a create-new probe of it and the probe's removal, the rename that
 *     never replaces, and the append of the new full path to the journal
 *     (open for appending, write the line, flush, close).
 * The journal lives in the temporary directory under a name of its own,
 * removed at the start and the end. A new name that is taken or cannot be
 * created counts as failed; a refused removal or rename ends the walk with
 * status 1, as it ends Nomvane's pass. Prints "renamed N failed M". */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "peer_fs.h"
#include "peer_name.h"

#define JOURNAL_NAME "_____nv_peer_____"

/* A set of strings: open addressing, grown at half load. */
typedef struct {
  char **slots;
  size_t capacity, count;
} path_set;

static uint32_t hash_of(const char *text) {
  uint32_t hash = 2166136261u; /* FNV-1a */
  while (*text) hash = (hash ^ (unsigned char)*text++) * 16777619u;
  return hash;
}

static char **slot_of(char **slots, size_t capacity, const char *text) {
  size_t i = hash_of(text) & (capacity - 1);
  while (slots[i] && strcmp(slots[i], text) != 0) i = (i + 1) & (capacity - 1);
  return &slots[i];
}

static int set_contains(const path_set *set, const char *text) {
  return set->capacity && *slot_of(set->slots, set->capacity, text) != NULL;
}

static int set_add(path_set *set, const char *text) {
  char **slot;
  size_t size;
  if (2 * (set->count + 1) > set->capacity) {
    const size_t capacity = set->capacity ? 2 * set->capacity : 1024;
    char **slots = calloc(capacity, sizeof *slots);
    size_t i;
    if (!slots) return -1;
    for (i = 0; i < set->capacity; ++i) {
      if (set->slots[i]) *slot_of(slots, capacity, set->slots[i]) = set->slots[i];
    }
    free(set->slots);
    set->slots = slots, set->capacity = capacity;
  }
  slot = slot_of(set->slots, set->capacity, text);
  if (*slot) return 0;
  size = strlen(text) + 1;
  *slot = malloc(size);
  if (!*slot) return -1;
  memcpy(*slot, text, size);
  ++set->count;
  return 0;
}

static void set_free(path_set *set) {
  size_t i;
  for (i = 0; i < set->capacity; ++i) free(set->slots[i]);
  free(set->slots);
}

int main(int argc, char **argv) {
  const char *dir, *search, *replacement, *name;
  char journal[PEER_PATH_MAX], newName[PEER_PATH_MAX], oldPath[PEER_PATH_MAX], newPath[PEER_PATH_MAX];
  long renamed = 0, failed = 0;
  int reread = 0, status = 0;
  path_set index = {NULL, 0, 0};
  peer_list *list;
  if (argc > 1 && strcmp(argv[1], "--reread") == 0) reread = 1, ++argv, --argc;
  if (argc != 4) {
    fprintf(stderr, "usage: nv_peer_work [--reread] DIR SEARCH REPLACEMENT\n");
    return 2;
  }
  dir = argv[1], search = argv[2], replacement = argv[3];
  if (peer_temp_dir(journal, sizeof journal - sizeof JOURNAL_NAME) != 0) {
    fprintf(stderr, "nv_peer_work: no temporary directory\n");
    return 2;
  }
  memcpy(journal + strlen(journal), JOURNAL_NAME, sizeof JOURNAL_NAME);
  peer_remove(journal); /* one left by an interrupted run */
  list = peer_list_open(dir);
  if (!list) {
    fprintf(stderr, "nv_peer_work: cannot list %s\n", dir);
    return 2;
  }
  while ((name = peer_list_next(list)) != NULL) {
    int changed;
    if (peer_join(oldPath, sizeof oldPath, dir, PEER_SEP, name) != 0) continue;
    if (reread ? peer_journal_contains(journal, oldPath) : set_contains(&index, oldPath)) continue;
    changed = peer_replace_all(name, search, replacement, newName, sizeof newName);
    if (changed == 0) continue;
    if (changed < 0 || peer_join(newPath, sizeof newPath, dir, PEER_SEP, newName) != 0 || peer_exists(newPath) ||
        peer_create_new(newPath) != 0) {
      ++failed;
      continue;
    }
    if (peer_remove(newPath) != 0 || peer_rename(oldPath, newPath) != 0) {
      fprintf(stderr, "nv_peer_work: cannot rename %s\n", oldPath);
      status = 1;
      break;
    }
    ++renamed;
    peer_journal_append(journal, newPath);
    if (!reread && set_add(&index, newPath) != 0) {
      fprintf(stderr, "nv_peer_work: out of memory\n");
      status = 1;
      break;
    }
  }
  peer_list_close(list);
  peer_remove(journal);
  set_free(&index);
  printf("renamed %ld failed %ld\n", renamed, failed);
  return status;
}
