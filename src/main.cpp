#include "core/main_loop.h"
#if __has_include("platform/posix_platform.h")
#include "platform/posix_platform.h"
#define ZELTRA_HAVE_POSIX_PLATFORM 1
#endif

int main() {
#ifdef ZELTRA_HAVE_POSIX_PLATFORM
  auto platform = zeltra::make_posix_platform();
  return zeltra::run_program(*platform);
#else
  return 1;
#endif
}
