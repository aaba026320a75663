// Exchanges two entries of a directory in one step, as another user's
// program would do to a folder a pass of ours is working in: nv_exchange A B.
// Test-only; run through setpriv as the other user.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: nv_exchange A B\n");
    return 2;
  }
  if (syscall(SYS_renameat2, AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) != 0) {
    std::fprintf(stderr, "nv_exchange: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
