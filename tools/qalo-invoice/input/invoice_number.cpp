/*
 * Turns command-line digits into a 64-bit number, leaving `number` untouched on refusal.
 */
#include "qalo-invoice/input/invoice_number.h"

#include <cerrno>
#include <cstdlib>

namespace qalo::invoice_tool {

bool read_invoice_number(const std::string& text, std::uint64_t& number) {
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  char* end = nullptr;
  // Twenty digits can still overflow, which strtoull tells through errno, so clear it first.
  errno = 0;
  unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  number = value;
  return true;
}

}  // namespace qalo::invoice_tool
