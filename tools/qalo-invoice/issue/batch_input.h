#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/input/batch_file.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/io/result.h"
#include "qalo-invoice/seller/tool_tokens.h"
#include "qalo-invoice/seller/profile.h"

namespace qalo::invoice_tool {

// What a batch file holds, checked before anything is counted, without
// holding its text: a first pass over the file has read its header, counted
// its data lines and hashed its bytes; its lines are then read again one at
// a time (batch_lines). So the memory a batch takes does not grow with its
// lines, but for a word per distinct line content (for the seq of each).
struct batch_input {
  std::string name;                        // FILE as given, "-" for standard input
  std::vector<field> columns;              // the header's record columns, in its order
  std::optional<std::size_t> country_at;   // the buyer_country column among the header's cells
  std::string identity;                    // batch_origins::identity: the header's hash
  std::string whole_file_hash;             // batch_hash() of all its bytes, as read
  std::size_t data_line_count = 0;
  open_file file{-1};                      // the file, or the copy of standard input
  std::uint64_t data_from = 0;             // the byte after the header's line end
  // The distinct keys of its data lines, sorted, as hash_value()s.
  std::shared_ptr<const std::vector<std::uint64_t>> keys;

  // The data lines that are invoices: every line but the header and the
  // empty ones.
  std::size_t data_lines() const { return data_line_count; }
};

// One data line of a batch file, as batch_lines gives it.
struct batch_line {
  std::size_t number = 0;  // its line number in the file; the header's is 1
  std::string text;        // split_lines()'s: without its line end and a CR before it
  line_origin origin;      // its key and seq, as origins_of() gives them
};

// Reads the data lines of a batch_input again, in file order, skipping the
// empty ones; each with its origin, as origins_of() would give it for the
// whole file.
class batch_lines {
 public:
  explicit batch_lines(const batch_input& input);
  // The next data line; false at the end, or on a failure (failure()).
  bool next(batch_line& line);
  // "" or file_error() of the file, or "FILE: changed while it was read"
  // for a line that the first pass did not read.
  const std::string& failure() const { return changed_.empty() ? lines_.failure() : changed_; }

 private:
  const batch_input& input_;
  file_lines lines_;
  std::size_t number_ = 1;
  std::vector<std::uint32_t> seen_;  // by the index of the key in input.keys
  std::string changed_;
};

// A batch file parsed, and why it cannot be used: `problems` are the lines
// to write on standard error as they are: "FILE: no header line", or one
// "FILE:1: PROBLEM" for each fault of its header (parse_header()'s, then
// "column 'buyer_country' given twice").
struct batch_read {
  batch_input input;
  std::vector<std::string> problems;

  bool usable() const { return problems.empty(); }
};

// Reads the batch file `file`, or standard input for "-" (copied whole to
// an unnamed temporary file before its first line is issued, so that its
// lines are known by their content and numbers just as a file's are), and
// parses it with parse_open_batch(). Fails with file_error() (for report())
// when it cannot be read.
result<batch_read> read_batch(const std::string& file);

// Parses the batch file called `name`, open as `file`, in one pass.
result<batch_read> parse_open_batch(const std::string& name, open_file file);

// Parses the bytes of the batch file called `name`, by way of an unnamed
// temporary file that holds them.
batch_read parse_batch(const std::string& name, const std::string& content);

// Fills the record of data line `line` of `input` and checks that it fits
// the template of `profile`, and puts the buyer's country into `tags` when
// the line gives one; the problems say why it cannot be ("N cells where
// the header has M", "buyer_country: REASON", fill_record()'s problems or
// fit_problem()'s). With both VAT columns, the empty one of a line is not
// given.
std::vector<std::string> fill_line(const batch_input& input, const batch_line& line, const seller_profile& profile,
                                   qalo::bz::invoice& record, invoice_amounts& amounts,
                                   std::map<std::string, std::string>& tags);

}  // namespace qalo::invoice_tool
