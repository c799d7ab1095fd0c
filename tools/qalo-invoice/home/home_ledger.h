#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/ledger_scan.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/io/result.h"

// The ledger of a home as every reader of it takes it, check included: a
// last line that a stopped run cut off holds no invoice, and is read as if
// it were not there.
namespace qalo::invoice_tool {

// Reads the ledger of `paths` as read_ledger() does, a missing one failing,
// but stops before its last line when a stopped run cut it off
// (cut_off_line() by the counter, read first): the summary's cut_off then
// holds that line. With a counter that does not read, no line can be told
// cut off, and every line is read (check reports the counter).
result<ledger_summary> read_home_ledger(const home_paths& paths,
                                        const std::function<void(std::size_t line, issued_invoice& entry)>& on_entry);

// The ledger's last line of `paths` when a stopped run cut it off
// (cut_off_line() by the counter as it reads now); none when the counter
// does not read, as then no line can be told cut off.
result<std::optional<unterminated_line>> home_cut_off_line(const home_paths& paths);

class home_store;

// cut_off_line_text() of the line `summary` (read_entries() of `store`)
// tells cut off when its number word names `number`; "" otherwise.
std::string cut_off_naming(const home_store& store, const ledger_summary& summary, std::uint64_t number);

// Whether the home of `paths` has a ledger file at all, so that a home
// whose counter does not open can be told to set it from the ledger.
bool has_ledger_file(const home_paths& paths);

// "not in the ledger", as a reader refuses a number no entry holds, then
// " (WHY)" when `why` (cut_off_naming()) is not "".
std::string not_in_ledger(const std::string& why);

}  // namespace qalo::invoice_tool
