#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool {

// The ledger's last line when a stopped run cut it off: the tool appends
// whole lines, a block of them in one write, and a kill can stop that write
// part-way (a write stops between pages on a fatal signal). Such a line has
// no line end, and its number was never given out: the counter is written
// only once the lines are whole and flushed, and nothing is printed or
// rendered before that. So an unterminated last line whose number word
// does not read (number_word()) or names a number past the counter
// `counter` is no trace of anything issued, and the next writer, or `check
// --repair`, cuts it off again. So is one of the number the counter counted
// last that does not read whole (parse_entry() refuses it, or finds a word
// the tool does not write) while no file of the outbox names its number
// (and the outbox can be read): a program on the
// invoice library alone counts a number before it writes its line, and
// nothing was rendered of it; its number is then counted without a record.
// Any other unterminated last line that the counter covers lost only its
// line end, and is kept (the next append ends it first); none is given for
// it.
result<std::optional<unterminated_line>> cut_off_line(const home_paths& paths, std::uint64_t counter);

// Cuts the ledger back to before `line` when it is still the ledger's
// unterminated last line, for the next writer or a repair: "" or why it
// cannot be (file_error()).
std::string remove_cut_off_line(const home_paths& paths, const unterminated_line& line);

// "LEDGER: its last line was cut off by a run stopped while writing it,
// before its number was given out", of the ledger named `ledger`, as
// `check` and the next writer say it.
std::string cut_off_text(const std::string& ledger);

// "LEDGER:LINE: its last line was cut off by a run stopped while writing
// it, before its number was given out", of line `line` of the ledger at
// `ledger`, as `check` reports it.
std::string cut_off_line_text(const std::string& ledger, std::size_t line);

}  // namespace qalo::invoice_tool
