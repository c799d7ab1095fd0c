#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/input/batch_file.h"
#include "qalo-invoice/io/result.h"
#include "qalo-invoice/seller/tool_tokens.h"
#include "qalo-invoice/seller/profile.h"

namespace qalo::invoice_tool {

// What a batch file holds, read whole and checked before anything is
// counted: its bytes, its lines without a byte-order mark (the header
// first), the record columns its header names, where its buyer_country
// column is, and where each line comes from (origins_of()).
struct batch_input {
  std::string name;                        // FILE as given, "-" for standard input
  std::string content;                     // its bytes, as read
  std::vector<std::string> lines;          // split_lines(without_bom(content))
  std::vector<field> columns;              // the header's record columns, in its order
  std::optional<std::size_t> country_at;   // the buyer_country column among the header's cells
  batch_origins origins;

  // The data lines that are invoices: every line but the header and the
  // empty ones.
  std::size_t data_lines() const;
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

// Reads the batch file `file` whole, or standard input for "-" (before its
// first line is issued, so that its lines are known by their content and
// numbers just as a file's are), and parses it with parse_batch(). Fails
// with file_error() (for report()) when it cannot be read.
result<batch_read> read_batch(const std::string& file);

// Parses the bytes of the batch file called `name`.
batch_read parse_batch(const std::string& name, std::string content);

// Fills the record of data line `index` of `input` and checks that it fits
// the template of `profile`, and puts the buyer's country into `tags` when
// the line gives one; the problems say why it cannot be ("N cells where
// the header has M", "buyer_country: REASON", fill_record()'s problems or
// fit_problem()'s). With both VAT columns, the empty one of a line is not
// given.
std::vector<std::string> fill_line(const batch_input& input, std::size_t index, const seller_profile& profile,
                                   qalo::bz::invoice& record, invoice_amounts& amounts,
                                   std::map<std::string, std::string>& tags);

}  // namespace qalo::invoice_tool
