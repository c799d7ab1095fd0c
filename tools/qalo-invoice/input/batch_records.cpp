/*
 * Tells how a batch file is written and reads it record by record. next() draws lines through
 * read_line(), joins those of a CSV record while a quote is open, and fills the caller's record. A
 * fault of the text stays in failure_ and ends the reading for good; read failures stay in lines_.
 * As next() is false for both and at the end, failure() tells them apart.
 */
#include "qalo-invoice/input/batch_records.h"

#include <algorithm>
#include <utility>

#include "qalo-invoice/input/batch_file.h"
#include "qalo-invoice/input/csv_rows.h"
#include "qalo-invoice/input/input_limits.h"
#include "qalo-invoice/input/line_problem.h"
#include "qalo-invoice/input/plain_text.h"

namespace qalo::invoice_tool {
namespace {

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

void drop_carriage_return(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

batch_form form_of(std::string_view name, std::string_view first_line) {
  const std::string_view first = without_bom(first_line);
  if (ends_with(name, ".jsonl") || ends_with(name, ".ndjson") || (!first.empty() && first.front() == '{')) {
    return batch_form::json_lines;
  }
  // A tab outweighs a comma: without a telling name, a first line with both is TSV.
  const bool commas = first.find(',') != std::string_view::npos && first.find('\t') == std::string_view::npos;
  return ends_with(name, ".csv") || commas ? batch_form::csv : batch_form::tsv;
}

batch_records::batch_records(batch_form form, open_file file, std::string name, std::uint64_t from,
                             std::size_t line_before)
    : form_(form),
      lines_(file, name, from, max_invoice_bytes),
      name_(std::move(name)),
      at_start_(from == 0),
      line_(line_before) {}

bool batch_records::too_long(std::size_t line) {
  failure_ = file_line_message(name_, line, {0, "", reason::too_long()});
  return false;
}

bool batch_records::read_line(std::string& line) {
  bool line_end = false;
  // The line that failed is not counted yet, hence the + 1.
  if (!lines_.next(line, line_end)) return lines_.too_long() ? too_long(line_ + 1) : false;
  ++line_;
  if (at_start_) line = std::string(without_bom(line));
  at_start_ = false;
  return true;
}

bool batch_records::next(batch_record& record, bool keep_blank) {
  for (;;) {
    if (!failure_.empty() || !read_line(record.text)) return false;
    record.line = line_;
    record.cells.clear();
    if (form_ == batch_form::csv) {
      // A line end inside a quoted cell belongs to the record: an odd count
      // of quotes so far leaves one open.
      std::size_t quotes = static_cast<std::size_t>(std::count(record.text.begin(), record.text.end(), '"'));
      std::string more;
      // A doubled quote adds two, so it leaves the parity alone.
      while (quotes % 2 == 1 && read_line(more)) {
        // The joining line end counts too: with a limit of 10 and 6 bytes held, 3 more fit and 4
        // do not.
        if (more.size() >= max_invoice_bytes - record.text.size()) return too_long(record.line);
        record.text += '\n';
        record.text += more;
        quotes += static_cast<std::size_t>(std::count(more.begin(), more.end(), '"'));
      }
      // The loop also stops at the file's end; a quote still open there is left for read_csv() to
      // report.
      if (!failure_.empty() || !lines_.failure().empty()) return false;
      drop_carriage_return(record.text);
      table_read read = read_csv(record.text);
      if (!read.error.empty()) {
        failure_ = name_ + ":" + std::to_string(record.line + read.error_line - 1) + ": " + read.error;
        return false;
      }
      record.cells = read.rows.empty() ? std::vector<std::string>{""} : std::move(read.rows.front().cells);
      const bool blank = std::all_of(record.cells.begin(), record.cells.end(), [](const std::string& c) { return c.empty(); });
      if (blank && !keep_blank) continue;
      return true;
    }
    drop_carriage_return(record.text);
    // A TSV line of tabs alone is not blank here; it becomes a row of empty cells.
    const bool blank = form_ == batch_form::json_lines ? resume_text(record.text).empty() : record.text.empty();
    if (blank && !keep_blank) continue;
    if (form_ == batch_form::tsv) record.cells = split_cells(record.text);
    return true;
  }
}

}  // namespace qalo::invoice_tool
