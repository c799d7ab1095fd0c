/*
 * Finds invoice numbers in outbox file names and checks the outbox for one by parsing each item's
 * name until a match.
 */
#include "qalo-invoice/home/outbox_numbers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <limits>

#include "invoice/invoice.h"
#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {

std::vector<std::uint64_t> numbers_in_name(const std::string& name) {
  std::vector<std::uint64_t> numbers;
  if (name.rfind("invoice_", 0) != 0) return numbers;
  for (std::size_t start = 7; (start = name.find('_', start)) != std::string::npos;) {
    std::size_t end = start + 1;
    std::uint64_t number = 0;
    bool fits = true;
    for (; end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])); ++end) {
      auto digit = static_cast<std::uint64_t>(name[end] - '0');
      // Tested before multiplying, as the product would wrap: after 1844674407370955161 a digit 5
      // still fits, a 6 does not.
      if (number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) fits = false;
      number = number * 10 + digit;
    }
    if (fits && end > start + 1 && end < name.size() && name[end] == '_' && number > qalo::bz::invoice::base_id) {
      numbers.push_back(number);
    }
    // Resumes on the run's closing '_', which may also open the next: "_16671_16672_" is read as
    // two runs.
    start = end > start + 1 ? end : start + 1;
  }
  return numbers;
}

result<bool> outbox_holds(const home_paths& paths, std::uint64_t number) {
  bool holds = false;
  std::string failure = each_directory_item(paths.outbox, [&](const directory_item& item) {
    const std::vector<std::uint64_t> numbers = numbers_in_name(item.name);
    // Overwritten for each item, so the walk has to end at a match; returning false asks for that.
    holds = std::find(numbers.begin(), numbers.end(), number) != numbers.end();
    return !holds;
  });
  // A match counts even if the walk also reported a failure.
  if (holds) return true;
  // No outbox yet holds nothing.
  if (failure == file_error(paths.outbox, ENOENT)) return false;
  if (!failure.empty()) return failed{failure};
  return false;
}

}  // namespace qalo::invoice_tool
