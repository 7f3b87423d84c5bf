// The window presenter's module (zeltra-window.so): the program loads it only when the
// window is chosen, so a terminal-only install carries no SDL2.
#include "adapters/window_module.h"
#include "adapters/window_presenter.h"

extern "C" __attribute__((visibility("default"))) zeltra::Presenter* zeltra_make_window_presenter() {
  return new zeltra::WindowPresenter();
}
