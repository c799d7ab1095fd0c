/*
 * Reads the tool's defaults from environment variables, treating an empty value like an unset one,
 * and falls back to the system clock for today's date.
 */
#include "qalo-invoice/input/environment.h"

#include <cstdlib>
#include <ctime>

namespace qalo::invoice_tool {

field_set fields_from_environment() {
  field_set values;
  for (const field_info& info : all_fields()) {
    // getenv() needs a null-terminated name, which a string_view does not promise; the copy also
    // serves as the value's source.
    std::string name(info.env);
    const char* text = std::getenv(name.c_str());
    if (text != nullptr && *text != '\0') {
      values[static_cast<std::size_t>(info.id)] = field_value{text, name};
    }
  }
  return values;
}

std::string home_from_environment() {
  const char* home = std::getenv(home_variable);
  return home != nullptr ? home : "";
}

std::chrono::milliseconds lock_notice_from_environment() {
  const char* text = std::getenv(lock_notice_variable);
  const std::string value = text != nullptr ? text : "";
  // Nine digits make at most 999999999, which fits even a 32-bit long, so std::stol() below cannot
  // throw; "-5" and "1.5" fall back to 1000.
  if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) {
    return std::chrono::milliseconds(1000);
  }
  return std::chrono::milliseconds(std::stol(value));
}

std::string local_date(std::time_t now) {
  // localtime_r() need not look at TZ again once it has been read.
  tzset();
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::string today_from_environment() {
  const char* given = std::getenv(today_variable);
  // Returned as given, with no check that it is a date.
  if (given != nullptr && *given != '\0') return given;
  return local_date(std::time(nullptr));
}

}  // namespace qalo::invoice_tool
