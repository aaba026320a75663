#include "Mbcs.h"

int LastCharStart(const char* text, int length) {
  int last = -1;
  for (int pos = 0; pos < length; pos += CharSizeAt(text, length, pos)) last = pos;
  return last;
}
