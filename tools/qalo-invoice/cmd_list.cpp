#include <sstream>

#include "invoice/invoice.h"
#include "qalo-invoice/amount_text.h"
#include "qalo-invoice/command_line.h"
#include "qalo-invoice/commands.h"
#include "qalo-invoice/exit_status.h"
#include "qalo-invoice/files.h"
#include "qalo-invoice/ledger.h"
#include "qalo-invoice/messages.h"
#include "qalo-invoice/table.h"

namespace qalo::invoice_tool {
namespace {

const std::vector<column>& listing_columns() {
  static const std::vector<column> columns = {
      {"number", true},    {"issue_date", false}, {"due_date", false},
      {"client_ref", false}, {"concept", false},  {"subtotal", true},
      {"total_vat", true}, {"vat_rate", true},    {"total", true},
      {"state", false},
  };
  return columns;
}

// The text form holds no total, so it is the sum, as close() makes it. A
// void entry holds only its number.
row listing_row(const ledger_entry& entry) {
  const qalo::bz::invoice& record = entry.record;
  if (entry.is_void()) return {std::to_string(record.id), "", "", "", "", "", "", "", "", "void"};
  return {std::to_string(record.id),
          escape_cell(record.issue_date),
          escape_cell(record.due_date),
          escape_cell(record.client_ref),
          escape_cell(record.concept),
          amount_text(record.subtotal),
          amount_text(record.total_vat),
          escape_cell(entry.tag("vat_rate")),
          amount_text(record.subtotal + record.total_vat),
          record.closed ? "closed" : "open"};
}

}  // namespace

int run_list(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  parsed_options options;
  const std::vector<option_def> accepted = {{"home", true, 1}, {"format", true, 1}};
  if (auto status = parse_command_line("list", args, accepted, out, err, options)) return *status;
  std::vector<std::string> problems;
  std::string home = home_option(options, problems);
  if (!options.positional.empty()) problems.push_back("unexpected argument '" + options.positional.front() + "'");
  std::string format = options.has("format") ? options.last("format") : "table";
  if (format != "table" && format != "tsv") problems.push_back("unknown format '" + format + "' (use table or tsv)");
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
  std::size_t damaged = 0;
  read_entries(
      input, [&rows](std::size_t, const ledger_entry& entry) { rows.push_back(listing_row(entry)); },
      [&](std::size_t line, const std::string& reason) {
        err << path << ':' << line << ": " << reason << '\n' << std::flush;
        ++damaged;
      });
  if (format == "tsv") {
    write_tsv(out, listing_columns(), rows);
  } else {
    write_table(out, listing_columns(), rows);
  }
  out << std::flush;
  return damaged == 0 ? exit_ok : exit_failed;
}

}  // namespace qalo::invoice_tool
