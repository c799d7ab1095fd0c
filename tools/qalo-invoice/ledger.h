#pragma once
#include <cstddef>
#include <functional>
#include <istream>
#include <string>

#include "invoice/invoice.h"

namespace qalo::invoice_tool {

// The ledger of the invoice home under `home`: home + "/invoice/ledger".
std::string ledger_path(const std::string& home);

// One ledger line: the record's text form, written with enough digits
// (max_digits10) that every amount reads back exactly, then "\n".
std::string ledger_line(const qalo::bz::invoice& record);

// Reads ledger lines from `input` in order, numbering them from 1. Each line
// that holds one whole text form goes to on_record; any other line goes to
// on_damaged with the reason: the library's "unable to parse", or
// "unexpected text after the record".
void read_ledger(std::istream& input,
                 const std::function<void(std::size_t line, const qalo::bz::invoice& record)>& on_record,
                 const std::function<void(std::size_t line, const std::string& reason)>& on_damaged);

}  // namespace qalo::invoice_tool
