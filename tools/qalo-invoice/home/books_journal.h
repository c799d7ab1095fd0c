#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/seller/profile.h"

// The invoices, credit notes and payments of a home as a business's books
// take them in: a journal of double-entry transactions for the plain-text
// accounting programs, or one CSV row per document and payment.
namespace qalo::invoice_tool {

class home_store;

enum class books_format { hledger, ledger, csv };

// The format's name as --format spells it, and back (false when unknown).
std::string_view books_format_name(books_format format);
bool parse_books_format(std::string_view name, books_format& format);
// "hledger ledger csv".
std::string_view books_format_names();

// The account of a client under the receivables account: its name made
// one account name part, with every ':' (which would start a sub-account),
// ';' (a comment), tab or control byte written '-', and runs of blanks made
// one (two blanks end an account name in a journal). An empty name is
// "unnamed".
std::string client_account(const std::string& receivable, const std::string& client);

// Writes the books of the home at `paths` to `out`, in `format`, with the
// profile's accounts (books_receivable, books_sales, books_vat,
// books_bank):
// - each issued invoice, on its issue date: the client's receivable debited
//   with its total, sales credited with its net, VAT credited with its VAT
//   (no VAT line when it is 0); a credit note the same with its (negative)
//   amounts, so that it takes back what it credits;
// - each payment, on its date: the bank debited, the client's receivable
//   credited; each reversal the other way round, on its own date;
// - each refund, on its date: the bank credited, the client's receivable
//   debited (the credit note took it back, and it is paid back); each
//   refund-reversal the other way round.
// Void entries carry no money and are left out. The client of an invoice
// is its client tag's key when it has one, else its client_ref.
// Nothing is written unless all of it can be: the ledger and the payments
// file are read through first, and what keeps them from the books is added
// to `problems`: each fault check_home() finds in their lines
// (is_line_fault(): "LEDGER:LINE: REASON", a word the tool does not write,
// a number on two lines, "PAYMENTS:LINE: REASON", a payment or refund of
// an invoice the ledger does not hold as issued, ...), in check's words, then each
// entry whose issue date is not YYYY-MM-DD; then nothing is written.
// The ledger, the payments events (every one in its order, reversals too)
// and the checks are read through `store`; `paths` gives check_home() the
// directories it looks through beside them.
// Returns "" or the reason a file could not be read (a missing ledger
// among them).
std::string write_books(const home_store& store, const home_paths& paths, const seller_profile& profile,
                        books_format format,
                        std::ostream& out, std::vector<std::string>& problems);

}  // namespace qalo::invoice_tool
