/*
 * One table of names drives the parsing of --format, its help text and its list of choices, so a
 * format added there reaches all three. The JSON writer streams a listing object by object: each
 * write() first prints the opening bracket or a comma, and finish() closes the array, so the
 * output is complete JSON only after finish().
 */
#include "qalo-invoice/commands/listing_format.h"

#include <iterator>
#include <sstream>

#include "qalo-invoice/cli/messages.h"

namespace qalo::invoice_tool {
namespace {

// The formats, each with what its help says of it.
struct format_choice {
  std::string_view name;
  listing_format format;
  // Joined straight to the name, hence the leading space; json's is not used, since the caller
  // supplies that note.
  std::string_view note;
};
constexpr format_choice format_choices[] = {
    {"table", listing_format::table, " (aligned columns, the default)"},
    {"tsv", listing_format::tsv, ""},
    {"csv", listing_format::csv, " (RFC 4180)"},
    {"json", listing_format::json, ""},
};

}  // namespace

std::string_view listing_format_names() {
  // Static, so the returned view stays valid after the call: "table tsv csv json".
  static const std::string names = [] {
    std::string all;
    for (const format_choice& choice : format_choices) all += (all.empty() ? "" : " ") + std::string(choice.name);
    return all;
  }();
  return names;
}

std::string listing_format_help(std::string_view json_note) {
  std::string help;
  const std::size_t count = std::size(format_choices);
  for (std::size_t i = 0; i < count; ++i) {
    // With four formats, i = 1 and 2 get ", " and i = 3 gets ", or ".
    if (i > 0) help += i + 1 == count ? ", or " : ", ";
    const format_choice& choice = format_choices[i];
    help += std::string(choice.name) + std::string(choice.format == listing_format::json ? json_note : choice.note);
  }
  return help;
}

std::string read_listing_format(const std::string& value, listing_format& format) {
  // The match is exact, case included; on failure `format` keeps its old value.
  for (const format_choice& choice : format_choices) {
    if (choice.name == value) {
      format = choice.format;
      return "";
    }
  }
  return "unknown format " + quoted_value(value) + " (use " + spelled_choices(listing_format_names()) + ")";
}

void json_array_out::write(const nlohmann::json& object) {
  // The default error handler would throw on text that is not UTF-8.
  write_dumped(object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

void json_array_out::write(const nlohmann::ordered_json& object) {
  write_dumped(object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Leaves the last line unended, so that the next write() can put its comma right after the closing
// brace.
void json_array_out::write_dumped(const std::string& dumped) {
  std::istringstream lines(dumped);
  out_ << (empty_ ? "[\n" : ",\n");
  empty_ = false;
  std::string text;
  for (bool first_line = true; std::getline(lines, text); first_line = false) {
    out_ << (first_line ? "" : "\n") << "  " << text;
  }
}

void json_array_out::finish() { out_ << (empty_ ? "[]\n" : "\n]\n"); }

}  // namespace qalo::invoice_tool
