#include "core/main_loop.h"
#include "platform/posix_platform.h"

int main() {
  auto platform = zeltra::make_posix_platform();
  return zeltra::run_program(*platform);
}
