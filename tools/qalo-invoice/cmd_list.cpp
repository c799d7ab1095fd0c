/*
 * Reads a home's whole ledger, keeps the entries that pass the number and client filters, and
 * prints them as an aligned table, tab-separated text or one JSON array. run_list checks the
 * options first and then makes a single pass over the ledger, in which a kept entry becomes either
 * a row of text or a JSON object, as the format asks. The listing is written only after that pass,
 * while damaged lines are reported on the error stream as they are met. They do not stop the
 * listing, but they turn the exit status into a failure.
 */
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "invoice/invoice.h"
#include "qalo-invoice/amount_text.h"
#include "qalo-invoice/command.h"
#include "qalo-invoice/command_line.h"
#include "qalo-invoice/exit_status.h"
#include "qalo-invoice/files.h"
#include "qalo-invoice/invoice_number.h"
#include "qalo-invoice/ledger.h"
#include "qalo-invoice/messages.h"
#include "qalo-invoice/table.h"

namespace qalo::invoice_tool {
namespace {

// listing_row fills these columns by position, so a column added or moved here must be added or
// moved there too, in both its void and its full row. The JSON form does not read this table;
// listing_object spells out its own keys.
const std::vector<column>& listing_columns() {
  static const std::vector<column> columns = {
      {"number", true},    {"issue_date", false}, {"due_date", false},
      {"client_ref", false}, {"concept", false},  {"subtotal", true},
      {"total_vat", true}, {"vat_rate", true},    {"total", true},
      {"state", false},
  };
  return columns;
}

// Void is tested first, so a void entry reads "void" whatever its closed flag holds.
std::string state_of(const ledger_entry& entry) {
  if (entry.is_void()) return "void";
  return entry.record.closed ? "closed" : "open";
}

// The text form holds no total, so it is the sum, as close() makes it. A
// void entry holds only its number.
row listing_row(const ledger_entry& entry) {
  const qalo::bz::invoice& record = entry.record;
  // Ten cells for ten columns: the number, eight empty ones, and the state.
  if (entry.is_void()) return {std::to_string(record.id), "", "", "", "", "", "", "", "", "void"};
  return {std::to_string(record.id),
          escape_cell(record.issue_date),
          escape_cell(record.due_date),
          escape_cell(record.client_ref),
          escape_cell(record.concept),
          amount_text(record.subtotal),
          amount_text(record.total_vat),
          escape_cell(entry.tag(tags::vat_rate)),
          amount_text(record.subtotal + record.total_vat),
          state_of(entry)};
}

// A number the ledger keeps as text (the VAT rate) as a JSON number, or
// null when it is absent or not a plain decimal.
nlohmann::json number_or_null(const std::string& text) {
  // The characters are checked before strtod sees the text, because strtod also takes leading
  // blanks, "1e5", "0x1F", "inf" and "nan". So "17.5" goes on to be converted, while "20%" gives
  // null here.
  if (text.empty() || text.find_first_not_of("-0123456789.") != std::string::npos) return nullptr;
  char* end = nullptr;
  // strtod tells of a value out of range through errno and does not clear it on success, so an old
  // error left there would turn a good number into null.
  errno = 0;
  double value = std::strtod(text.c_str(), &end);
  // Catches text of allowed characters that is not one number: "1-2" stops at the dash, "1.2.3" at
  // the second dot, and "-" converts nothing.
  if (errno != 0 || *end != '\0') return nullptr;
  return value;
}

// The listing's columns as typed values: amounts as the ledger holds them,
// the total to the penny as the table shows it; for a void entry all but
// the number and the state are null.
nlohmann::json listing_object(const ledger_entry& entry) {
  const qalo::bz::invoice& record = entry.record;
  nlohmann::json object = nlohmann::json::object();
  object["number"] = record.id;
  if (entry.is_void()) {
    // The keys are written even without values, so that void and other entries give objects with
    // the same ten keys.
    for (const char* key : {"issue_date", "due_date", "client_ref", "concept", "subtotal", "total_vat", "vat_rate",
                            "total"}) {
      object[key] = nullptr;
    }
  } else {
    object["issue_date"] = record.issue_date;
    object["due_date"] = record.due_date;
    object["client_ref"] = record.client_ref;
    object["concept"] = record.concept;
    object["subtotal"] = record.subtotal;
    object["total_vat"] = record.total_vat;
    object["vat_rate"] = number_or_null(entry.tag(tags::vat_rate));
    // Rounding removes the binary noise of the sum: 0.1 + 0.2 adds up to 0.30000000000000004 and
    // comes out as 0.3.
    object["total"] = std::round((record.subtotal + record.total_vat) * 100) / 100;
  }
  object["state"] = state_of(entry);
  return object;
}

// Which entries the listing shows.
struct listing_filter {
  // Both bounds are inclusive, and the defaults exclude nothing.
  std::uint64_t from = 0;
  std::uint64_t to = UINT64_MAX;
  std::optional<std::string> client;

  bool keeps(const ledger_entry& entry) const {
    if (entry.record.id < from || entry.record.id > to) return false;
    if (!client) return true;
    // A substring match that minds case: "Brook" keeps "Brook Farm Ltd", "brook" does not. Giving
    // any client text drops void entries, even an empty text, which matches every other entry.
    return !entry.is_void() && entry.record.client_ref.find(*client) != std::string::npos;
  }
};

// Declared ahead because list_command stores its address, while its body needs list_command for
// the option table.
int run_list(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace

const command_def& list_command() {
  static const command_def command{
      "list",
      "list the invoices in the ledger",
      "[--home HOME] [--format FORMAT] [--from N] [--to N] [--client TEXT]",
      "Lists the invoices in HOME/invoice/ledger: number, issue and due date,\n"
      "client, concept, subtotal, VAT, total and state. A damaged line is\n"
      "reported as LEDGER:LINE: reason, and so is a word the tool does not\n"
      "write (a key given twice, an unknown key, a bad value); the listing goes\n"
      "on, and the exit status is 1.\n",
      {
          home_option_entry(),
          {"format", "FORMAT", 1,
           "table (aligned columns, the default), tsv, or json\n"
           "(one array of objects, amounts as numbers)",
           "", "table tsv json"},
          {"from", "N", 1, "only invoices numbered N or above", ""},
          {"to", "N", 1, "only invoices numbered N or below", ""},
          {"client", "TEXT", 1, "only invoices whose client contains TEXT", ""},
      },
      "",
      run_list,
  };
  return command;
}

namespace {

int run_list(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  parsed_options options;
  if (auto status = parse_command_line(list_command(), args, out, err, options)) return *status;
  // Faults in the values are gathered, so that one usage error can name them all before the ledger
  // is read.
  std::vector<std::string> problems;
  std::string home = home_option(options, problems);
  if (!options.positional.empty()) problems.push_back("unexpected argument '" + options.positional.front() + "'");
  std::string format = options.has("format") ? options.last("format") : "table";
  // option_defs does not hand the choices to the parser, so the value has to be checked here.
  if (format != "table" && format != "tsv" && format != "json") {
    problems.push_back("unknown format '" + format + "' (use table, tsv or json)");
  }
  listing_filter filter;
  // Each option name is paired with the bound it fills through the pointer. A --from above --to is
  // no error; the filter then keeps nothing.
  for (auto [name, bound] : {std::pair{"from", &filter.from}, std::pair{"to", &filter.to}}) {
    if (options.has(name) && !read_invoice_number(options.last(name), *bound)) {
      problems.push_back(std::string("--") + name + ": '" + options.last(name) + "' is not an invoice number");
    }
  }
  if (options.has("client")) filter.client = options.last("client");
  if (!problems.empty()) return usage_error(err, "list", problems);

  std::string path = ledger_path(home);
  std::string content;
  std::string failure = read_whole_file(path, content);
  if (!failure.empty()) {
    report(err, failure);
    return exit_failed;
  }
  std::istringstream input(content);
  std::vector<row> rows;
  // Made an array at once, because a default JSON value is null and a listing without entries must
  // print as [].
  nlohmann::json objects = nlohmann::json::array();
  std::size_t damaged = 0;
  // The filter applies to entries alone: a damaged line or a bad word is reported and counted
  // whatever --from, --to and --client say.
  read_entries(
      input,
      [&](std::size_t, const ledger_entry& entry) {
        if (!filter.keeps(entry)) return;
        if (format == "json") {
          objects.push_back(listing_object(entry));
        } else {
          rows.push_back(listing_row(entry));
        }
      },
      [&](std::size_t line, const std::string& reason) {
        err << path << ':' << line << ": " << reason << '\n' << std::flush;
        ++damaged;
      },
      [&](std::size_t line, const std::string& problem) {
        err << path << ':' << line << ": " << problem << '\n' << std::flush;
        ++damaged;
      });
  if (format == "json") {
    // Texts are bytes; one that is not UTF-8 is written with U+FFFD in place.
    out << objects.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  } else if (format == "tsv") {
    write_tsv(out, listing_columns(), rows);
  } else {
    write_table(out, listing_columns(), rows);
  }
  out << std::flush;
  return damaged == 0 ? exit_ok : exit_failed;
}

}  // namespace
}  // namespace qalo::invoice_tool
