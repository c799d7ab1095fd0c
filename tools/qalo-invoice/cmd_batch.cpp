#include <unistd.h>

#include <algorithm>

#include "invoice/invoice.h"
#include "qalo-invoice/batch_file.h"
#include "qalo-invoice/command_line.h"
#include "qalo-invoice/commands.h"
#include "qalo-invoice/exit_status.h"
#include "qalo-invoice/files.h"
#include "qalo-invoice/issuing.h"
#include "qalo-invoice/ledger.h"
#include "qalo-invoice/messages.h"
#include "qalo-invoice/progress.h"

namespace qalo::invoice_tool {
namespace {

// Issues the invoice of one data line; the outcome's problems say why not.
issue_outcome issue_line(const std::vector<field>& columns, const std::string& line, const std::string& ledger,
                         render_mode mode) {
  issue_outcome refused;
  std::vector<std::string> cells = split_cells(line);
  if (cells.size() != columns.size()) {
    refused.problems.push_back(std::to_string(cells.size()) + " cells where the header has " +
                               std::to_string(columns.size()));
    return refused;
  }
  field_set values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const field_info& info = all_fields()[static_cast<std::size_t>(columns[i])];
    values[static_cast<std::size_t>(columns[i])] = field_value{cells[i], std::string(info.column)};
  }
  qalo::bz::invoice record;
  refused.problems = fill_record(values, record);
  if (!refused.problems.empty()) return refused;
  return issue_invoice(record, ledger, mode);
}

}  // namespace

int run_batch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  parsed_options options;
  const std::vector<option_def> accepted = {{"home", true, 1}, {"svg-only", false, 1}};
  if (auto status = parse_command_line("batch", args, accepted, out, err, options)) return *status;
  std::vector<std::string> problems;
  std::string home = home_option(options, problems);
  if (options.positional.empty()) problems.emplace_back("missing FILE");
  if (options.positional.size() > 1) problems.emplace_back("more than one FILE given");
  if (!problems.empty()) return usage_error(err, "batch", problems);

  const std::string& file = options.positional.front();
  std::string content;
  std::string failure = read_whole_file(file, content);
  if (!failure.empty()) {
    report(err, failure);
    return exit_failed;
  }
  std::vector<std::string> lines = split_lines(content);
  if (lines.empty()) {
    err << file << ": no header line\n" << std::flush;
    return exit_failed;
  }
  header_result header = parse_header(split_cells(lines.front()));
  for (const std::string& problem : header.problems) err << file << ":1: " << problem << '\n';
  err << std::flush;
  if (!header.problems.empty()) return exit_failed;
  if (!open_home(home, err)) return exit_failed;

  render_mode mode = options.has("svg-only") ? render_mode::svg_only : render_mode::pdf;
  std::string ledger = ledger_path(home);
  std::size_t total = static_cast<std::size_t>(
      std::count_if(lines.begin() + 1, lines.end(), [](const std::string& line) { return !line.empty(); }));
  progress_bar bar(err, ::isatty(STDERR_FILENO) == 1, total);
  std::size_t issued = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    issue_outcome outcome = issue_line(header.columns, lines[i], ledger, mode);
    bar.clear();
    for (const std::string& problem : outcome.problems) err << file << ':' << i + 1 << ": " << problem << '\n';
    err << std::flush;
    if (outcome.ok) {
      ++issued;
      out << outcome.number << '\t' << outcome.path << '\n' << std::flush;
    }
    bar.step(!outcome.ok);
  }
  bar.clear();
  std::size_t failed = total - issued;
  err << file << ": issued " << issued << ", failed " << failed << '\n' << std::flush;
  return failed == 0 ? exit_ok : exit_failed;
}

}  // namespace qalo::invoice_tool
