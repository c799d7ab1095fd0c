#pragma once
#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "qalo-invoice/cli/command.h"

// What `list` and `owed` share in writing a listing: the formats --format
// takes, and the JSON array written an object at a time.
namespace qalo::invoice_tool {

enum class listing_format { table, tsv, csv, json };

// Reads a --format value into `format`; the whole problem line when it is
// none of the formats: "unknown format 'xml' (use table, tsv, csv or json)".
std::string read_listing_format(const std::string& value, listing_format& format);

// --format FORMAT, bound to `field`: its help names each format, the
// JSON one followed by `json_note` (e.g. "\n(one array of objects, ...)").
std::string listing_format_help(std::string_view json_note);
std::string_view listing_format_names();
template <class Args>
option_entry listing_format_option(listing_format Args::*field, std::string_view json_note) {
  option_entry option = option_of("format", "FORMAT", listing_format_help(json_note),
                                  [field](command_args& args, std::string_view, const std::string& value) {
                                    return read_listing_format(value, static_cast<Args&>(args).*field);
                                  });
  option.choices = listing_format_names();
  return option;
}

// A JSON array written one object at a time (an ordered object keeps its
// keys in the order set), as a whole dump with two
// blanks of indent writes it: "[]\n" when it has none. Texts are bytes; one
// that is not UTF-8 is written with U+FFFD in its place.
class json_array_out {
 public:
  explicit json_array_out(std::ostream& out) : out_(out) {}
  void write(const nlohmann::json& object);
  void write(const nlohmann::ordered_json& object);
  // Closes the array; call once, after the last object.
  void finish();

 private:
  void write_dumped(const std::string& dumped);

  std::ostream& out_;
  bool empty_ = true;
};

}  // namespace qalo::invoice_tool
