/* nv_peer_bare DIR SEARCH REPLACEMENT: the least a renamer can do. One walk
 * over the live listing; every regular, non-hidden file whose name holds
 * the search text gets every occurrence replaced and is renamed without
 * replacing anything. Nothing is looked up, probed or remembered, so a file
 * that the listing meets again under a new name that still holds the
 * search text would be renamed again: the benchmark's replacement never
 * brings the search text back. Prints "renamed N failed M". */
#include <stdio.h>

#include "peer_fs.h"
#include "peer_name.h"

int main(int argc, char **argv) {
  const char *dir, *search, *replacement, *name;
  char newName[PEER_PATH_MAX], oldPath[PEER_PATH_MAX], newPath[PEER_PATH_MAX];
  long renamed = 0, failed = 0;
  peer_list *list;
  if (argc != 4) {
    fprintf(stderr, "usage: nv_peer_bare DIR SEARCH REPLACEMENT\n");
    return 2;
  }
  dir = argv[1], search = argv[2], replacement = argv[3];
  list = peer_list_open(dir);
  if (!list) {
    fprintf(stderr, "nv_peer_bare: cannot list %s\n", dir);
    return 2;
  }
  while ((name = peer_list_next(list)) != NULL) {
    const int changed = peer_replace_all(name, search, replacement, newName, sizeof newName);
    if (changed == 0) continue;
    if (changed < 0 || peer_join(oldPath, sizeof oldPath, dir, PEER_SEP, name) != 0 ||
        peer_join(newPath, sizeof newPath, dir, PEER_SEP, newName) != 0 || peer_rename(oldPath, newPath) != 0) {
      ++failed;
      continue;
    }
    ++renamed;
  }
  peer_list_close(list);
  printf("renamed %ld failed %ld\n", renamed, failed);
  return 0;
}
