#pragma once
#include <memory>
#include <string>

#include "adapters/presenter.h"

namespace zeltra {

// The package that holds the window presenter's module.
inline constexpr const char* kWindowPackage = "zeltra-window";
// The module's file name, and the function it exports: it returns a new presenter (delete it
// through the Presenter's virtual destructor).
inline constexpr const char* kWindowModuleFile = "zeltra-window.so";
inline constexpr const char* kWindowModuleEntry = "zeltra_make_window_presenter";

// The window presenter, from the module loaded at run time (beside the program in a build
// folder, or in the installed library folder relative to it). Without the module: nullptr,
// and `failure` names the package to install.
std::unique_ptr<Presenter> load_window_presenter(std::string& failure);

}  // namespace zeltra
