#include "qalo-invoice/cli/progress.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace qalo::invoice_tool {
namespace {

constexpr std::size_t bar_cells = 24;

std::string two_digits(long long n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string duration_text(long long seconds) {
  long long hours = seconds / 3600;
  long long minutes = seconds / 60 % 60;
  std::string tail = two_digits(seconds % 60);
  if (hours > 0) return std::to_string(hours) + ":" + two_digits(minutes) + ":" + tail;
  return std::to_string(minutes) + ":" + tail;
}

std::string rate_text(double rate) {
  char buffer[32];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, rate, std::chars_format::fixed, 1).ptr;
  return std::string(buffer, end);
}

}  // namespace

std::string progress_line(std::size_t done, std::size_t total, std::size_t failed, double elapsed_seconds) {
  std::size_t filled = total == 0 ? bar_cells : std::min(done, total) * bar_cells / total;
  std::string line = "[" + std::string(filled, '#') + std::string(bar_cells - filled, '-') + "] ";
  line += std::to_string(done) + "/" + std::to_string(total);
  if (failed > 0) line += " (" + std::to_string(failed) + " failed)";
  if (done == 0 || elapsed_seconds <= 0) return line + "  --/s  --:-- left";
  double rate = static_cast<double>(done) / elapsed_seconds;
  double left = static_cast<double>(total > done ? total - done : 0) / rate;
  return line + "  " + rate_text(rate) + "/s  " + duration_text(std::llround(left)) + " left";
}

progress_bar::progress_bar(std::ostream& out, bool enabled, std::size_t total, std::function<clock::time_point()> now)
    : out_(out), enabled_(enabled), total_(total), now_(now ? std::move(now) : [] { return clock::now(); }) {
  start_ = now_();
}

void progress_bar::step(bool failed) {
  ++done_;
  if (failed) ++failed_;
  if (!enabled_) return;
  const clock::time_point now = now_();
  if (drawn_once_ && done_ < total_ && now - last_drawn_ < std::chrono::milliseconds(100)) return;
  drawn_once_ = true;
  last_drawn_ = now;
  std::chrono::duration<double> elapsed = now - start_;
  std::string line = progress_line(done_, total_, failed_, elapsed.count());
  std::size_t width = line.size();
  if (width < drawn_width_) line += std::string(drawn_width_ - width, ' ');
  out_ << '\r' << line << std::flush;
  drawn_width_ = width;
}

void progress_bar::clear() {
  if (!enabled_ || drawn_width_ == 0) return;
  out_ << '\r' << std::string(drawn_width_, ' ') << '\r' << std::flush;
  drawn_width_ = 0;
}

}  // namespace qalo::invoice_tool
