#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qalo-invoice/io/files.h"

// The records of a batch file, read one at a time from the open file, so
// that a batch of any size is read in the memory of one record.
namespace qalo::invoice_tool {

// How a batch file is written: tab-separated (as batch files always were),
// comma-separated (RFC 4180, as spreadsheets save it) or JSON Lines.
enum class batch_form { tsv, csv, json_lines };

// The form of the batch file called `name` whose first line (as read, a
// byte-order mark and all) is `first_line`: JSON Lines for a name ending
// in ".jsonl" or ".ndjson", or a first line starting with '{'; CSV for a
// name ending in ".csv", or a first line with a comma and no tab; else TSV.
batch_form form_of(std::string_view name, std::string_view first_line);

// One record: the file's line it starts on (from 1), its text as read
// (without its last line end and a CR before it; a CSV record over several
// lines keeps the line ends inside it), and its cells (a table's only).
struct batch_record {
  std::size_t line = 0;
  std::string text;
  std::vector<std::string> cells;
};

// Reads the records of `file` from byte `from`, the line before which is
// `line_before`. A record is a line of TSV (its cells split at tabs) or of
// JSON Lines, or a CSV record (read_csv()'s, over as many lines as its
// quoted cells span), of at most max_invoice_bytes: a longer one is a
// fault of the file, not read whole. A byte-order mark at the start of the
// file is skipped.
class batch_records {
 public:
  batch_records(batch_form form, open_file file, std::string name, std::uint64_t from = 0,
                std::size_t line_before = 0);
  // The next record that is not blank (an empty line; a line of blanks in
  // JSON Lines; a CSV row of empty cells), or with `keep_blank` the next
  // record whatever it is. False at the end, or on a failure (failure()).
  bool next(batch_record& record, bool keep_blank = false);
  // Where the record next() gives next starts.
  std::uint64_t offset() const { return lines_.offset(); }
  // The file's lines read so far.
  std::size_t lines_read() const { return line_; }
  // Whether failure() is a fault of the file's text rather than of reading it.
  bool faulty() const { return !failure_.empty(); }
  // "" or file_error() of the file, or "NAME:LINE: REASON" for a fault of
  // a CSV record (read_csv()'s reasons) or a record too long
  // (reason::too_long()).
  const std::string& failure() const { return failure_.empty() ? lines_.failure() : failure_; }

 private:
  bool read_line(std::string& line);
  // Fails the reading at the record that starts on `line`, too long.
  bool too_long(std::size_t line);

  batch_form form_;
  file_lines lines_;
  std::string name_;
  bool at_start_;
  std::size_t line_;
  std::string failure_;
};

}  // namespace qalo::invoice_tool
