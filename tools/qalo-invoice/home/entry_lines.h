#pragma once
#include <vector>

#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/input/invoice_lines.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/input/vat_by_rate.h"
#include "qalo-invoice/io/result.h"

// What an issued invoice holds, read from its ledger entry alone: whatever
// shows or carries an issued invoice again (render, check --repair, list,
// its e-invoice) reads it here, so each shows exactly what was issued.
namespace qalo::invoice_tool {

// The entry's amounts in pence (the ledger keeps them exactly, and the tool
// wrote whole pence), and its VAT rate when it has one.
invoice_amounts entry_amounts(const issued_invoice& entry);

// The lines of an issued invoice: its lines (read_lines_text()), or for an
// entry without them, of the form of old, its one line (one_line() of the
// record's concept and entry_amounts()). Fails with the reason when its
// lines cannot be read.
result<std::vector<invoice_line>> lines_of(const issued_invoice& entry);

// Why the lines of `entry` and its record's amounts disagree, the lines
// priced (price_invoice()) against the record's subtotal and VAT, which for
// a credit note are their negatives: "its lines come to net 400.00 and VAT
// 80.00, but its ledger line holds net 300.00 and VAT 60.00" ("its lines
// credit ..." for a credit note, whose VAT at the rates of its vat_left is
// that). "" when they agree, for an entry without lines (its one line is
// made of its amounts), and for lines or a vat_left that cannot be read or
// priced, which their readers refuse.
std::string lines_disagreement(const issued_invoice& entry);

// A credit note's VAT at the rates it took the last of (credit_of::vat_left,
// read_vat_by_rate()), none without. Fails, naming the entry, when it cannot
// be read.
result<vat_by_rate> vat_left_of(const issued_invoice& entry);

}  // namespace qalo::invoice_tool
