#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/io/result.h"

// The payments file, HOME/invoice/payments: the money received against
// invoices, one event a line, only ever appended to (see docs/payments.md).
namespace qalo::invoice_tool {

// One line of the payments file. Every event has an id of its own, one
// above the highest id any line of the file names, so that a reversal can
// name the payment it undoes whatever lines lie between them:
//   payment id=ID invoice=NUMBER date=YYYY-MM-DD amount=PENCE_TEXT [ref=TEXT]
//   reversal id=ID of=PAYMENT_ID invoice=NUMBER date=YYYY-MM-DD
//   refund id=ID credit=NOTE invoice=NUMBER date=YYYY-MM-DD amount=PENCE_TEXT [ref=TEXT]
//   refund-reversal id=ID of=REFUND_ID credit=NOTE invoice=NUMBER date=YYYY-MM-DD
// A refund is money paid back to the client of invoice NUMBER against its
// credit note NOTE. The amount is pence_text() of a positive amount; the
// reference is written with encode_tag_value(). Each line the tool writes
// ends with its check word (with_check_word()); older lines have none.
struct payment_event {
  enum class kind { payment, reversal, refund, refund_reversal };
  kind what = kind::payment;
  std::uint64_t id = 0;
  std::uint64_t invoice = 0;
  std::string date;
  std::int64_t pence = 0;   // payment, refund: the amount received or paid back
  std::string ref;          // payment, refund: the reference, may be empty
  std::uint64_t of = 0;     // reversal: the payment reversed; refund-reversal: the refund
  std::uint64_t credit = 0;  // refund, refund-reversal: the credit note
};

// The event's line with its check word, ended by "\n".
std::string payment_line(const payment_event& event);

// Reads one line (without its line end), with or without its check word,
// into `event`. "" on success, else the reason: "ends with a carriage
// return (a line end saved as CR LF)", line_content()'s for a check word
// damaged or not matching, "not a payment or reversal line" (of a line of
// no kind above), "an empty word: two blanks in a row", "an empty word: a
// blank at its end", "unknown key: WORD", "key given twice: WORD", "bad
// value: WORD (FORM)", "missing KEY="; WORD shown as visible_text() shows
// it.
std::string parse_payment_line(const std::string& line, payment_event& event);

// A line without its line end was cut short by a run that stopped while
// writing it: it is never read. The next append closes it first with this
// text, so that it stays one line of its own, known as cut short, and is
// never glued onto the next event nor read as one.
inline constexpr std::string_view torn_line_close = " torn\n";

// Whether a complete line is one closed by torn_line_close.
bool is_closed_torn_line(const std::string& line);

// What the refunds against one credit note add up to.
struct refund_sum {
  std::uint64_t invoice = 0;  // the invoice the first of them names
  std::int64_t pence = 0;     // paid back, the refunds reversed aside
};

// What the payments file says, read a line at a time: it grows with the
// invoices paid, the credit notes refunded, the reversals and the damage
// found, not with the number of payments.
struct payments_summary {
  // invoice -> pence received, the payments reversed aside, for every
  // invoice a payment names (what is owed subtracts these and the credit
  // notes, home/accounts.h).
  std::map<std::uint64_t, std::int64_t> paid;
  // (line, text) of every line not read and of every event that does not
  // fit what came before it, in the order of their lines: "bad value: ...",
  // "id 3 is not above the id before it (5)", "reversal 4 of payment 9,
  // which no line before it holds", "reversal 6 of payment 3, which reversal
  // 4 reversed already", "reversal 4 names invoice 16673, but payment 3 is
  // of invoice 16672", "invoice 16672: its payments add up past what can be
  // counted".
  std::vector<std::pair<std::size_t, std::string>> problems;
  std::vector<std::size_t> torn;  // lines closed by torn_line_close
  // payment id -> the id of the reversal that undid it.
  std::map<std::uint64_t, std::uint64_t> reversed;
  // invoice -> pence paid back by refunds not reversed, for every invoice a
  // refund names (what is owed adds these back).
  std::map<std::uint64_t, std::int64_t> refunded;
  // credit note -> its refunds, for every credit note a refund names.
  std::map<std::uint64_t, refund_sum> refunds;
  // refund id -> the id of the refund-reversal that undid it.
  std::map<std::uint64_t, std::uint64_t> refunds_reversed;
  std::uint64_t highest_id = 0;  // of every line whose id reads, damaged and cut-short ones too
  std::size_t lines = 0;         // complete lines
  bool ends_with_line_end = true;  // false: the last line is cut short (and not read)

  // The id the next event is given; see next_event_id(), as it is none
  // past the largest id there is.
  std::uint64_t next_id() const { return highest_id + 1; }
  // Pence received for `invoice` (0 when none).
  std::int64_t paid_for(std::uint64_t invoice) const;
  // Pence paid back to the client of `invoice` (0 when none).
  std::int64_t refunded_for(std::uint64_t invoice) const;
  // Pence paid back against credit note `credit` (0 when none).
  std::int64_t refunded_against(std::uint64_t credit) const;
};

// The id the next event of the payments file at `path` is given: next_id().
// Fails when the file names the largest id there is, so that no id wraps
// round to one the reader refuses: "PATH: id 18446744073709551615 is the
// largest there is, so nothing more can be recorded in it".
result<std::uint64_t> next_event_id(const std::string& path, const payments_summary& summary);

// Reads the payments file at `path`; a missing file is an empty one (older
// homes have none). It is read twice, a line at a time: first for the
// reversals, then for the payments, each of which goes to `on_payment`
// (when given) with its line and whether a reversal undid it. Reads no
// further than `max_lines` lines. Fails with file_error() when the file
// cannot be read.
result<payments_summary> read_payments(
    const std::string& path,
    const std::function<void(std::size_t line, const payment_event& payment, bool reversed)>& on_payment = {},
    std::size_t max_lines = std::numeric_limits<std::size_t>::max());

// Is handed an event of the payments file, with its line and whether a
// reversal undid it.
using payment_visitor = std::function<void(std::size_t line, const payment_event& event, bool reversed)>;

// read_payments(), handing each refund to `on_refund` as each payment goes
// to `on_payment`. The problems of refunds are those of payments, told of
// refunds: "refund-reversal 6 of refund 4, which no line before it holds",
// "... which refund-reversal 5 reversed already", "refund-reversal 6 names
// credit note 16674 of invoice 16671, but refund 4 is of credit note 16673
// of invoice 16671", "refund 7 names invoice 16672, but the refunds before
// it of credit note 16673 name invoice 16671" (such a refund is not read),
// "credit note 16673: its refunds add up past what can be counted".
result<payments_summary> read_payments(const std::string& path, const payment_visitor& on_payment,
                                       const payment_visitor& on_refund,
                                       std::size_t max_lines = std::numeric_limits<std::size_t>::max());

// Is handed a sound event of the payments file with its line.
using event_visitor = std::function<void(std::size_t line, const payment_event& event)>;

// Hands each event of the payments file at `path` that `summary`
// (read_payments() of it) found sound to `on_event`, in the order of their
// lines: every kind, reversals too, each once. The lines the summary names
// closed torn or with a problem are left out, and so is every line past
// its complete ones: a last line cut short, and lines appended since it
// was read. Fails with file_error() when the file cannot be read.
std::string read_sound_events(const std::string& path, const payments_summary& summary,
                              const event_visitor& on_event);

// Appends `event`'s line to the payments file at `path` in one write, then
// flushes it, closing first a last line cut short (`summary` says whether
// there is one). The caller holds the home's lock. Returns "" or
// file_error().
std::string append_payment(const std::string& path, const payments_summary& summary, const payment_event& event);

// The total of an issued invoice in pence: its subtotal and VAT, exactly as
// the ledger keeps them.
std::int64_t invoice_total_pence(const issued_invoice& entry);

}  // namespace qalo::invoice_tool
