/*
 * Wraps the invoice library's static members and the counter file behind small functions. Reading
 * and writing the file leave the statics alone, while the other functions change or return the
 * statics that the whole process shares.
 */
#include "qalo-invoice/home/library_statics.h"

#include <limits>

#include "invoice/invoice.h"
#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {

using qalo::bz::invoice;

std::optional<std::uint64_t> read_counter(const home_paths& paths) {
  result<std::string> read = read_whole_file(paths.counter);
  if (!read.ok()) return std::nullopt;
  const std::string& content = read.value();
  const std::size_t start = content.find_first_not_of(" \t\n\v\f\r");
  if (start == std::string::npos || content[start] < '0' || content[start] > '9') return std::nullopt;
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (std::size_t i = start; i < content.size() && content[i] >= '0' && content[i] <= '9'; ++i) {
    const auto digit = static_cast<std::uint64_t>(content[i] - '0');
    // Tested before multiplying, so the value cannot wrap. At 1844674407370955161 a further 5 just
    // fits, giving the largest 64-bit number, and a 6 is refused.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::string write_counter(const home_paths& paths, std::uint64_t value) {
  return replace_file(paths.counter, std::to_string(value));
}

bool open_counter(const home_paths& paths, std::string& diagnostics) {
  return invoice::init(paths.home, diagnostics);
}

std::uint64_t counter() { return invoice::prev_id; }

void set_counter(std::uint64_t value) { invoice::prev_id = value; }

void point_at(const home_paths& paths) { invoice::homedir = paths.invoice; }

// The old value is saved before the new one is set; nested objects therefore restore correctly
// when destroyed in reverse order.
homedir_pointed::homedir_pointed(const std::string& dir) : saved_(invoice::homedir) { invoice::homedir = dir; }

homedir_pointed::~homedir_pointed() { invoice::homedir = saved_; }

}  // namespace qalo::invoice_tool
