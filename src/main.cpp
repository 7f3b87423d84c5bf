#include "adapters/posix_platform.h"
#include "core/main_loop.h"

int main() {
  auto platform = zeltra::make_posix_platform();
  return zeltra::run_program(*platform);
}
