#include "qalo-invoice/home/books_journal.h"

#include <cstdint>
#include <map>

#include "qalo-invoice/base/iso_date.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/table.h"
#include "qalo-invoice/home/entry_lines.h"
#include "qalo-invoice/home/home_check.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/home/ledger_scan.h"
#include "qalo-invoice/home/payments.h"
#include "qalo-invoice/input/money.h"

namespace qalo::invoice_tool {
namespace {

struct format_name {
  books_format format;
  std::string_view name;
};
constexpr format_name format_names[] = {
    {books_format::hledger, "hledger"},
    {books_format::ledger, "ledger"},
    {books_format::csv, "csv"},
};

// One posting: an account and its amount in pence.
struct posting {
  std::string account;
  std::int64_t pence;
};

// One transaction of the books, as every format writes it.
struct transaction {
  std::string date;
  std::string document;  // invoice, credit note, payment, reversal, refund, refund reversal
  std::uint64_t number = 0;   // of the document, or the payment's or refund's id
  std::uint64_t invoice = 0;  // the invoice it is of (a credit note's: the one it credits)
  std::string client;
  std::string note;  // what the description says besides the client
  std::string reference;
  std::vector<posting> postings;
  // For the CSV: the document's amounts, or what was received.
  std::int64_t net = 0, vat = 0, received = 0;
};

std::string money(std::int64_t pence) { return "\xC2\xA3" + pence_text(pence); }

// A comment of a journal may hold anything but a line end.
std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// A description may hold no ';' either (it would start a comment) and, for
// hledger, no '|' (which parts the payee from the note).
std::string description_text(const std::string& text) {
  std::string description = one_line(text);
  for (char& c : description) {
    if (c == ';' || c == '|') c = '-';
  }
  return description;
}

void write_journal(std::ostream& out, books_format format, const transaction& t) {
  // hledger reads "PAYEE | NOTE"; ledger takes the whole text as the payee.
  const std::string description =
      description_text(t.client) + (format == books_format::hledger ? " | " : ", ") + t.note;
  out << t.date << " * (" << t.number << ") " << description << '\n';
  if (!t.reference.empty()) out << "    ; reference: " << one_line(t.reference) << '\n';
  for (const posting& p : t.postings) out << "    " << p.account << "  " << money(p.pence) << '\n';
  out << '\n';
}

const std::vector<std::string> csv_header = {"date", "document", "number", "invoice", "client",
                                             "net", "vat", "total", "received", "reference"};

void write_csv(std::ostream& out, const transaction& t) {
  const bool document = t.document == "invoice" || t.document == "credit note";
  write_csv_row(out, {t.date, t.document, std::to_string(t.number), std::to_string(t.invoice), t.client,
                      document ? pence_text(t.net) : "", document ? pence_text(t.vat) : "",
                      document ? pence_text(t.net + t.vat) : "", document ? "" : pence_text(t.received),
                      t.reference});
}

std::string client_of(const issued_invoice& entry) {
  return entry.client.empty() ? entry.record.client_ref : entry.client;
}

transaction document_transaction(const issued_invoice& entry, const seller_profile& profile) {
  const invoice_amounts amounts = entry_amounts(entry);
  transaction t;
  t.date = entry.record.issue_date;
  t.number = entry.record.id;
  t.client = client_of(entry);
  t.net = amounts.subtotal_pence;
  t.vat = amounts.vat_pence;
  if (entry.is_credit_note()) {
    t.document = "credit note";
    t.invoice = entry.credit.number.value_or(0);
    t.note = "credit note " + std::to_string(t.number) + " for invoice " + std::to_string(t.invoice);
  } else {
    t.document = "invoice";
    t.invoice = t.number;
    t.note = "invoice " + std::to_string(t.number);
  }
  t.postings.push_back({client_account(profile.books_receivable, t.client), t.net + t.vat});
  t.postings.push_back({profile.books_sales, -t.net});
  if (t.vat != 0) t.postings.push_back({profile.books_vat, -t.vat});
  return t;
}

// The invoices the payments name, each with its client once the ledger is read.
using paid_clients = std::map<std::uint64_t, std::string>;

// The events of the payments that check found sound, in order, with the
// invoice of each entered in `clients`.
result<std::vector<payment_event>> sound_payments(const home_store& store, const payments_summary& payments,
                                                  paid_clients& clients) {
  std::vector<payment_event> events;
  std::string failure = store.read_events(payments, [&](std::size_t, const payment_event& event) {
    clients[event.invoice];
    events.push_back(event);
  });
  if (!failure.empty()) return failed{failure};
  return events;
}

// Reads the ledger's first `ledger_lines` lines: the client of each invoice
// in `clients`, and a problem for each issued entry whose issue date is not
// a date. "" or why the ledger could not be read.
std::string read_documents(const home_store& store, std::size_t ledger_lines, paid_clients& clients,
                           std::vector<std::string>& problems) {
  const std::string ledger = store.name_of(store_part::ledger);
  // Lines appended since check read the ledger are not in the books.
  result<ledger_summary> read = store.read_entries([&](std::size_t line, const issued_invoice& entry) {
    if (entry.is_void() || line > ledger_lines) return;
    const std::string where = ledger + ":" + std::to_string(line) + ": invoice " + std::to_string(entry.record.id);
    if (!check_iso_date("", entry.record.issue_date).empty()) {
      problems.push_back(where + ": its issue date " + quoted_value(entry.record.issue_date) + " is not a date YYYY-MM-DD");
    }
    auto paid = clients.find(entry.record.id);
    if (paid != clients.end() && paid->second.empty()) paid->second = client_of(entry);
  });
  return read.ok() ? "" : read.error();
}

// What the books start with: the CSV's header, or the journal's directives.
void write_opening(std::ostream& out, books_format format) {
  if (format == books_format::csv) {
    write_csv_row(out, csv_header);
  } else {
    if (format == books_format::hledger) out << "decimal-mark .\n";
    out << "commodity \xC2\xA3" << "1,000.00\n\n";
  }
}

void write_transaction(std::ostream& out, books_format format, const transaction& t) {
  if (format == books_format::csv) {
    write_csv(out, t);
  } else {
    write_journal(out, format, t);
  }
}

// The transaction of a payment, refund or reversal of invoice's `client`.
// `amounts` holds the pence of each payment and refund so far, by id, for
// their reversals; a payment or refund is entered in it.
transaction payment_transaction(const payment_event& event, const seller_profile& profile, const std::string& client,
                                std::map<std::uint64_t, std::int64_t>& amounts) {
  transaction t;
  t.date = event.date;
  t.number = event.id;
  t.invoice = event.invoice;
  t.client = client;
  const std::string invoice = "invoice " + std::to_string(event.invoice);
  const std::string credit_note = "credit note " + std::to_string(event.credit) + " for " + invoice;
  std::int64_t pence = event.pence;
  if (event.what == payment_event::kind::payment) {
    amounts[event.id] = event.pence;
    t.document = "payment";
    t.note = "payment " + std::to_string(event.id) + " of " + invoice;
    t.reference = event.ref;
  } else if (event.what == payment_event::kind::refund) {
    // Money paid back: it leaves the bank, and the client owes it again
    // against the credit note.
    amounts[event.id] = event.pence;
    pence = -event.pence;
    t.document = "refund";
    t.note = "refund " + std::to_string(event.id) + " of " + credit_note;
    t.reference = event.ref;
  } else if (event.what == payment_event::kind::refund_reversal) {
    pence = amounts[event.of];
    t.document = "refund reversal";
    t.note = "refund-reversal " + std::to_string(event.id) + " of refund " + std::to_string(event.of) + " of " +
             credit_note;
  } else {
    pence = -amounts[event.of];
    t.document = "reversal";
    t.note = "reversal " + std::to_string(event.id) + " of payment " + std::to_string(event.of) + " of " + invoice;
  }
  t.received = pence;
  t.postings.push_back({profile.books_bank, pence});
  t.postings.push_back({client_account(profile.books_receivable, t.client), -pence});
  return t;
}

}  // namespace

std::string_view books_format_name(books_format format) {
  for (const format_name& f : format_names) {
    if (f.format == format) return f.name;
  }
  return "";
}

bool parse_books_format(std::string_view name, books_format& format) {
  for (const format_name& f : format_names) {
    if (f.name == name) {
      format = f.format;
      return true;
    }
  }
  return false;
}

std::string_view books_format_names() { return "hledger ledger csv"; }

std::string client_account(const std::string& receivable, const std::string& client) {
  std::string part;
  for (char c : client) {
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool blank = c == ' ' || c == '\t';
    if (blank) {
      if (!part.empty() && part.back() != ' ') part += ' ';
      continue;
    }
    part += c == ':' || c == ';' || byte < 0x20 || byte == 0x7f ? '-' : c;
  }
  while (!part.empty() && part.back() == ' ') part.pop_back();
  return receivable + ":" + (part.empty() ? "unnamed" : part);
}

std::string write_books(const home_store& store, const home_paths& paths, const seller_profile& profile,
                        books_format format,
                        std::ostream& out, std::vector<std::string>& problems) {
  // First everything is read and checked: the lines as check reads them,
  // so that the books hold nothing check calls a fault of them. Of the
  // ledger only the clients of the invoices the payments name are kept: the
  // payments come after the documents.
  result<home_state> checked = check_home(store, paths, 1, {}, true);
  if (!checked.ok()) return checked.error();
  const home_state& state = checked.value();
  for (const fault& f : state.faults) {
    if (is_line_fault(f)) problems.push_back(f.text);
  }
  paid_clients clients;
  result<std::vector<payment_event>> events = sound_payments(store, state.payments, clients);
  if (!events.ok()) return events.error();
  const std::size_t ledger_lines = state.ledger.lines;
  if (std::string failure = read_documents(store, ledger_lines, clients, problems); !failure.empty()) return failure;
  if (!problems.empty()) return "";

  write_opening(out, format);
  result<ledger_summary> written = store.read_entries([&](std::size_t line, const issued_invoice& entry) {
    if (!entry.is_void() && line <= ledger_lines) write_transaction(out, format, document_transaction(entry, profile));
  });
  if (!written.ok()) return written.error();
  std::map<std::uint64_t, std::int64_t> amounts;  // payment or refund id -> pence, for its reversal
  for (const payment_event& event : events.value()) {
    write_transaction(out, format, payment_transaction(event, profile, clients[event.invoice], amounts));
  }
  return "";
}

}  // namespace qalo::invoice_tool
