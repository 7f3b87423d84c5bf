#include "adapters/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

namespace zeltra {

namespace {

// The program's own folder: the module is found relative to it, so a package unpacked under
// any root, or a build folder, finds its own module and never another one.
std::string program_folder() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<std::size_t>(n));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::unique_ptr<Presenter> load_window_presenter(std::string& failure) {
  const std::string folder = program_folder();
  std::string why;
  if (!folder.empty()) {
    for (const std::string& dir : {folder, folder + "/" + ZELTRA_MODULE_DIR_FROM_BIN}) {
      const std::string path = dir + "/" + kWindowModuleFile;
      if (access(path.c_str(), F_OK) != 0) continue;
      // The module stays loaded for the process's life: the presenter's code is in it, and
      // the exit hooks may still reach it.
      void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) {
        const char* e = dlerror();
        why = e != nullptr ? e : path;
        continue;
      }
      using Make = Presenter* (*)();
      auto make = reinterpret_cast<Make>(dlsym(handle, kWindowModuleEntry));
      if (make == nullptr) {
        why = path + ": no " + kWindowModuleEntry;
        continue;
      }
      return std::unique_ptr<Presenter>(make());
    }
  }
  failure = std::string("the window needs the package ") + kWindowPackage +
            " (sudo apt install " + kWindowPackage + "), or run zeltra in a terminal of 80 x 30";
  if (!why.empty()) failure += " [" + why + "]";
  return nullptr;
}

}  // namespace zeltra
