#pragma once
#include <map>
#include <string_view>
#include <string>
#include <vector>

#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/input/invoice_lines.h"
#include "qalo-invoice/input/invoice_request.h"

// What issue and credit read the lines of an invoice from: the line
// options, or a file.
namespace qalo::invoice_tool {

// The arguments of a command that takes lines by options: --item and each
// line option's values, in the order given.
struct lines_args : command_args {
  std::map<std::string, std::vector<std::string>> line_values;
};

// The line options, a group given once per line: --item starts a line,
// and each option after it, up to the next --item, is that line's, giving
// the line's value of the key its name spells with '_' for '-' (--zero-rated:
// zero_rated, bare, "true"). Their values are kept in order in lines_args.
constexpr std::string_view item_option = "item";

// The line's VAT rate: the option of the field vat_rate (fields.h), which
// issue also takes as the rate of an invoice without lines.
std::string_view rate_option();

// The line options in the order the help shows them: --item, --qty,
// --unit, --price, --discount, then, with a `rate_help`, --vat-rate, and
// --zero-rated, --exempt. Without one the command gives the rate itself.
std::vector<option_entry> item_options(const std::string& rate_help = "");

// Whether `args` give any --item.
bool has_items(const lines_args& args);

// Pairs each line option with the latest --item before it. `order` holds
// the names of the options given, in command-line order, one per value
// (command_args::option_order); `values` each line option's and --item's
// values in order. Problems, one line each: "--qty: given before any
// --item", "--item 2: --qty: given twice".
std::vector<line_texts> paired_items(const std::vector<std::string>& order,
                                     const std::map<std::string, std::vector<std::string>>& values,
                                     std::vector<std::string>& problems);

// The lines of the line options (paired_items() of `order` and `values`,
// each read by read_line()); every problem is added to `problems` as
// option_message() tells it, and the lines are of no use when any was.
std::vector<invoice_line> item_lines(const std::vector<std::string>& order,
                                     const std::map<std::string, std::vector<std::string>>& values,
                                     std::vector<std::string>& problems);

// One invoice read from a JSON file (`path`, "-" for standard input): the
// request, whether it gives lines (or the one-line form of old), and where
// its problems are said to be (the path, or "standard input").
struct invoice_file {
  std::string where;
  bool object = false;  // the text is a JSON object, whose fields may be looked at
  invoice_request request;
  bool has_lines = false;
  std::map<std::string, std::string> old_form;  // the old form's texts, when it has no lines
};

// Reads `path` as one invoice (read_invoice_json()); every problem is
// added to `problems` as json_message() tells it, or "--from: REASON" when
// the file cannot be read or is larger than max_invoice_bytes ("--from:
// WHERE: reason::too_large()"), which is not read past.
invoice_file read_invoice_file(const std::string& path, std::vector<std::string>& problems);

}  // namespace qalo::invoice_tool
