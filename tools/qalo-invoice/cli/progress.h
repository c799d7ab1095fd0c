#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace qalo::invoice_tool {

// One state of the progress bar: a bar of 24 cells, the counts, the rate
// and the time left, e.g.
//   "[############------------] 5/10 (1 failed)  2.5/s  0:02 left"
// The failed count is shown only when it is not 0. Before any line is done
// (or with no time elapsed) the rate is "--/s" and the time "--:-- left";
// times of an hour or more are "h:mm:ss". It never fills more than
// `columns` - 1 characters, so that a terminal that wide never wraps it:
// a narrower bar first (down to 8 cells), then without the rate, then
// without the time left, then without the bar, then cut.
std::string progress_line(std::size_t done, std::size_t total, std::size_t failed, double elapsed_seconds,
                          std::size_t columns = 80);

// The columns of the terminal on `fd` (TIOCGWINSZ), else of $COLUMNS
// when it is a whole number of 1 or more, else 80.
std::size_t terminal_columns(int fd);

// The progress bar of a batch on a terminal, redrawn in place with "\r".
// When it is not enabled it writes nothing at all. It is drawn at most ten
// times a second: a step() less than 100 ms after the last drawing only
// counts, except the last one, which always draws. `now` is the clock
// (steady_clock::now when empty). Each drawing fits `columns`
// (progress_line()); 0 stands for those of standard error's terminal,
// asked at each drawing, so that a window made narrower is followed.
class progress_bar {
 public:
  using clock = std::chrono::steady_clock;
  progress_bar(std::ostream& out, bool enabled, std::size_t total, std::function<clock::time_point()> now = {},
               std::size_t columns = 0);

  // Counts one more finished line and redraws the bar.
  void step(bool failed);
  // Wipes the bar off its line, so that another line can be written there;
  // the next step() draws it again.
  void clear();

 private:
  std::ostream& out_;
  bool enabled_;
  std::size_t total_;
  std::size_t done_ = 0;
  std::size_t failed_ = 0;
  std::size_t columns_;
  std::size_t drawn_width_ = 0;
  std::function<clock::time_point()> now_;
  clock::time_point start_;
  bool drawn_once_ = false;
  clock::time_point last_drawn_;
};

}  // namespace qalo::invoice_tool
