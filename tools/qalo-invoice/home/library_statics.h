#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "qalo-invoice/home/home_paths.h"

namespace qalo::invoice_tool {

// The one place the tool sets the invoice library's static members,
// qalo::bz::invoice::homedir and qalo::bz::invoice::prev_id. The library
// reads them in close() (it numbers from prev_id and writes homedir's
// lastiid), in outbox_path() and in the renderers (homedir's template.svg and
// outbox/).
//
// Who sets what:
// - open_counter(): before numbering (issuer::start(), through open_home())
//   and before `render` reads the ledger: homedir is HOME/invoice and prev_id
//   the counter, by the library's init().
// - set_counter(): issuer::start(), once it has written a counter brought
//   up to the ledger.
// - point_at(): each render (render_issued(), render_staged()) and
//   check_home(), so that outbox_path() names HOME/invoice/outbox.
// - homedir_pointed: render_staged(), at its staging directory only while
//   the library renders there.
// `check` reads the counter with read_counter(), which sets nothing.
//
// A worker forked by a run renders only, never numbers: it inherits
// prev_id but does not use it, and each render points homedir itself, so a
// worker relies on no inherited value of either.

// The counter of the home, HOME/invoice/lastiid, read as the library reads
// it: the decimal number that starts the file after white space. nullopt
// when the file cannot be read, does not start with a decimal digit after
// white space, or holds a number too large.
std::optional<std::uint64_t> read_counter(const home_paths& paths);

// Replaces the counter file with `value`, whole or not at all
// (replace_file()); the library's prev_id is left alone. "" or file_error().
std::string write_counter(const home_paths& paths, std::uint64_t value);

// The library's init() on HOME: homedir becomes HOME/invoice and prev_id the
// counter. false, with the library's lines appended to `diagnostics`, when
// the counter cannot be read; prev_id keeps its value then.
bool open_counter(const home_paths& paths, std::string& diagnostics);

// prev_id: how many numbers the home has given out, as open_counter() or
// set_counter() left it.
std::uint64_t counter();

// Sets prev_id to `value`, which the counter file already holds.
void set_counter(std::uint64_t value);

// Points homedir at HOME/invoice.
void point_at(const home_paths& paths);

// Points homedir at `dir` while it lives, then back at what it was.
class homedir_pointed {
 public:
  explicit homedir_pointed(const std::string& dir);
  ~homedir_pointed();
  homedir_pointed(const homedir_pointed&) = delete;
  homedir_pointed& operator=(const homedir_pointed&) = delete;

 private:
  std::string saved_;
};

}  // namespace qalo::invoice_tool
