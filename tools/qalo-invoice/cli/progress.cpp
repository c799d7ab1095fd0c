/*
 * Turns the counts of a batch into one line of text and redraws it in place on a stream.
 * progress_bar::step() counts, decides whether a drawing is due, asks for the width and hands
 * everything to progress_line(), which builds the text without any state. The bar remembers the
 * width of its last drawing, which step() and clear() need to blank what is left on the terminal
 * line.
 */
#include "qalo-invoice/cli/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <charconv>
#include <cmath>
#include <utility>

namespace qalo::invoice_tool {
namespace {

constexpr std::size_t bar_cells = 24;
constexpr std::size_t fewest_cells = 8;

std::string two_digits(long long n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Minutes are padded only behind hours: 14398 seconds give "3:59:58", 490 give "8:10" and 2 give
// "0:02".
std::string duration_text(long long seconds) {
  long long hours = seconds / 3600;
  long long minutes = seconds / 60 % 60;
  std::string tail = two_digits(seconds % 60);
  if (hours > 0) return std::to_string(hours) + ":" + two_digits(minutes) + ":" + tail;
  return std::to_string(minutes) + ":" + tail;
}

// std::to_chars ignores the locale, so the decimal separator is a point, and it writes no
// terminating null, hence the string built up to `end`.
std::string rate_text(double rate) {
  char buffer[32];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, rate, std::chars_format::fixed, 1).ptr;
  return std::string(buffer, end);
}

}  // namespace

std::string progress_line(std::size_t done, std::size_t total, std::size_t failed, double elapsed_seconds,
                          std::size_t columns) {
  std::string counts = std::to_string(done) + "/" + std::to_string(total);
  if (failed > 0) counts += " (" + std::to_string(failed) + " failed)";
  std::string rate = "  --/s";
  std::string left = "  --:-- left";
  // Both conditions are needed: no elapsed time would divide by zero here, and nothing done would
  // give a rate of 0 to divide by below.
  if (done > 0 && elapsed_seconds > 0) {
    double per_second = static_cast<double>(done) / elapsed_seconds;
    rate = "  " + rate_text(per_second) + "/s";
    left = "  " + duration_text(std::llround(static_cast<double>(total > done ? total - done : 0) / per_second)) +
           " left";
  }
  // Room for the line, the last column kept free: a terminal wraps a line
  // that fills it.
  const std::size_t room = columns > 0 ? columns - 1 : 0;
  // Parts go, least needed first, until a bar of the fewest cells fits.
  for (std::string* part : {static_cast<std::string*>(nullptr), &rate, &left}) {
    // The first pass drops nothing, the second the rate, the third the time left as well. With
    // 5/10 after 2 s in 33 columns, room is 32 and the text 22, but 22 + 3 + 8 is 33; without the
    // rate the text is 15, leaving 14 cells. The 3 stands for the two brackets and the space.
    if (part != nullptr) part->clear();
    const std::size_t text = counts.size() + rate.size() + left.size();
    if (room < text + 3 + fewest_cells) continue;
    std::size_t cells = std::min(bar_cells, room - text - 3);
    // Division rounds down, so the bar is full only once everything is done; an empty batch counts
    // as full.
    std::size_t filled = total == 0 ? cells : std::min(done, total) * cells / total;
    return "[" + std::string(filled, '#') + std::string(cells - filled, '-') + "] " + counts + rate + left;
  }
  return counts.substr(0, room);
}

std::size_t terminal_columns(int fd) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  const char* given = std::getenv("COLUMNS");
  if (given != nullptr && *given != '\0') {
    char* end = nullptr;
    long columns = std::strtol(given, &end, 10);
    // The number must reach the end of the string, so "80x" is refused and the default is used.
    if (*end == '\0' && columns > 0 && columns <= 10000) return static_cast<std::size_t>(columns);
  }
  return 80;
}

progress_bar::progress_bar(std::ostream& out, bool enabled, std::size_t total, std::function<clock::time_point()> now,
                           std::size_t columns)
    : out_(out),
      enabled_(enabled),
      total_(total),
      columns_(columns),
      now_(now ? std::move(now) : [] { return clock::now(); }) {
  // Read through now_, so that a clock passed in also sets the origin of the elapsed time.
  start_ = now_();
}

void progress_bar::step(bool failed) {
  ++done_;
  if (failed) ++failed_;
  if (!enabled_) return;
  const clock::time_point now = now_();
  // A skipped step leaves last_drawn_ alone, so the 100 ms run from the last real drawing.
  if (drawn_once_ && done_ < total_ && now - last_drawn_ < std::chrono::milliseconds(100)) return;
  drawn_once_ = true;
  last_drawn_ = now;
  std::chrono::duration<double> elapsed = now - start_;
  const std::size_t columns = columns_ > 0 ? columns_ : terminal_columns(STDERR_FILENO);
  std::string line = progress_line(done_, total_, failed_, elapsed.count(), columns);
  std::size_t width = line.size();
  // What is left of the last drawing is blanked, as far as the terminal
  // is wide now.
  const std::size_t blank_to = std::min(drawn_width_, columns - 1);
  // After a line of 40 characters, one of 36 gets 4 blanks. They are not counted in drawn_width_,
  // being blank already.
  if (width < blank_to) line += std::string(blank_to - width, ' ');
  out_ << '\r' << line << std::flush;
  drawn_width_ = width;
}

void progress_bar::clear() {
  if (!enabled_ || drawn_width_ == 0) return;
  out_ << '\r' << std::string(drawn_width_, ' ') << '\r' << std::flush;
  // A width of 0 makes a second clear() write nothing. The time of the last drawing is kept.
  drawn_width_ = 0;
}

}  // namespace qalo::invoice_tool
