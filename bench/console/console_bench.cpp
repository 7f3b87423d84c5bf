/*
 * Times a Console's drawing calls in memory and, in the last benchmark, the writing of its picture
 * to a PNG file. Each benchmark builds its own Console outside the timed loop, so construction is
 * not measured and the picture carries over from one iteration to the next. Passing pixels() to
 * DoNotOptimize keeps the drawing from being discarded as unused.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "adapters/headless.h"
#include "platform/console_model.h"

namespace zeltra {
namespace {

void draw_three_panel_frame(Console& c) {
  c.set_draw_colour(9);
  c.rectangle(false, 0, 35, 639, 392);
  c.rectangle(false, 4, 39, 211, 388);
  c.rectangle(false, 216, 39, 421, 388);
  c.rectangle(false, 426, 39, 635, 388);
}

// Each corner arc has a box of side 2r and ends where the straight edges stop, so the outline
// closes for the flood fill. With x1 = 135, x2 = 465 and r = 25, the top edge runs from 160 to
// 440.
void rounded(Console& c, int x1, int y1, int x2, int y2, int r) {
  c.move_to(x1 + r, y1);
  c.line_to(x2 - r, y1);
  c.move_to(x2, y1 + r);
  c.line_to(x2, y2 - r);
  c.move_to(x2 - r, y2);
  c.line_to(x1 + r, y2);
  c.move_to(x1, y2 - r);
  c.line_to(x1, y1 + r);
  c.arc(x1, y1, x1 + 2 * r, y1 + 2 * r, x1 + r, y1, x1, y1 + r);
  c.arc(x1, y2 - 2 * r, x1 + 2 * r, y2, x1, y2 - r, x1 + r, y2);
  c.arc(x2 - 2 * r, y2 - 2 * r, x2, y2, x2 - r, y2, x2, y2 - r);
  c.arc(x2 - 2 * r, y1, x2, y1 + 2 * r, x2, y1 + r, x2 - r, y1);
}

// Every cell of the screen rewritten, as a page build or a presenter test does.
void BM_FullScreenText(benchmark::State& state) {
  Console c;
  const std::string line(80, 'W');
  for (auto _ : state) {
    for (int r = 1; r <= 30; ++r) {
      c.set_text_position(r, 1);
      // The mask keeps the colour within 0 to 15: row 15 gives 15, row 16 gives 0 and row 30 gives
      // 14.
      c.set_text_colour(r & 15);
      c.write_text(line);
    }
    c.clear_dirty();
    benchmark::DoNotOptimize(c.pixels());
  }
  // 30 rows of 80 characters make 2400 cells per iteration.
  state.SetItemsProcessed(state.iterations() * 2400);
}
BENCHMARK(BM_FullScreenText);

void BM_ThreePanelFrame(benchmark::State& state) {
  Console c;
  for (auto _ : state) {
    draw_three_panel_frame(c);
    benchmark::DoNotOptimize(c.pixels());
  }
}
BENCHMARK(BM_ThreePanelFrame);

void BM_BannerFrame(benchmark::State& state) {
  Console c;
  for (auto _ : state) {
    c.clear_screen();
    c.set_draw_colour(9);
    rounded(c, 135, 60, 465, 290, 25);
    // The start point (175, 100) lies inside both this outline and the smaller one below, so it
    // serves both fills.
    c.flood_fill(175, 100, 9);
    c.set_draw_colour(0);
    rounded(c, 140, 65, 460, 285, 20);
    c.flood_fill(175, 100, 0);
    benchmark::DoNotOptimize(c.pixels());
  }
}
BENCHMARK(BM_BannerFrame);

void BM_ScrollWindow(benchmark::State& state) {
  Console c;
  c.set_text_window(7, 1, 21, 79);
  for (auto _ : state) {
    c.scroll_text_window(+1);
    benchmark::DoNotOptimize(c.pixels());
  }
}
BENCHMARK(BM_ScrollWindow);

void BM_WritePng(benchmark::State& state) {
  Console c;
  draw_three_panel_frame(c);
  for (int r = 1; r <= 27; ++r) {
    c.set_text_position(r, 1);
    c.write_text("Status 12.5 dBm  OK  FLT  N/A  9600 baud  even parity  Unit A  Unit B  ....");
  }
  // A writable array, because mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/console-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = std::string(dir) + "/shot.png";
  for (auto _ : state)
    if (!write_png(c, path)) state.SkipWithError("write_png failed");
  // The file goes first, since rmdir removes only an empty folder.
  unlink(path.c_str());
  rmdir(dir);
}
BENCHMARK(BM_WritePng)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zeltra
