/* Every occurrence of the search text in a name replaced, left to right;
 * text that a replacement brings in is not searched again. Bytes only:
 * the benchmark's names are ASCII, so there is no multibyte rule here. */
#ifndef PEER_NAME_H
#define PEER_NAME_H

#include <stddef.h>
#include <string.h>

/* 1 when the name holds the search text (and `out` the new name), 0 when
 * it does not, -1 when the new name does not fit `size` bytes. */
static inline int peer_replace_all(const char *name, const char *search, const char *replacement, char *out,
                                   size_t size) {
  const size_t searchLength = strlen(search), replacementLength = strlen(replacement);
  const char *hit = searchLength ? strstr(name, search) : NULL;
  size_t used = 0, restLength;
  if (!hit) return 0;
  while (hit) {
    const size_t before = (size_t)(hit - name);
    if (used + before + replacementLength >= size) return -1;
    memcpy(out + used, name, before);
    /* With its terminator, which fits: out is a string after every step. */
    memcpy(out + used + before, replacement, replacementLength + 1);
    used += before + replacementLength;
    name = hit + searchLength;
    hit = strstr(name, search);
  }
  restLength = strlen(name);
  if (used + restLength >= size) return -1;
  memcpy(out + used, name, restLength + 1);
  return 1;
}

/* `dir`, the separator and `name`; 0 when it fits. */
static inline int peer_join(char *out, size_t size, const char *dir, char sep, const char *name) {
  const size_t dirLength = strlen(dir), nameLength = strlen(name);
  if (dirLength + 1 + nameLength >= size) return -1;
  memcpy(out, dir, dirLength + 1); /* its terminator gives way to the separator */
  out[dirLength] = sep;
  memcpy(out + dirLength + 1, name, nameLength + 1);
  return 0;
}

#endif
