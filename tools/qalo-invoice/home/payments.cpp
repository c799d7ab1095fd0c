#include "qalo-invoice/home/payments.h"

#include <algorithm>
#include <set>

#include "qalo-invoice/base/iso_date.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/home/check_word.h"
#include "qalo-invoice/home/entry_lines.h"
#include "qalo-invoice/home/number_set.h"
#include "qalo-invoice/input/invoice_number.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {
namespace {

constexpr const char* payment_word = "payment";
constexpr const char* reversal_word = "reversal";
constexpr const char* refund_word = "refund";
constexpr const char* refund_reversal_word = "refund-reversal";

// There is always at least one word, so front() may be used on the result: an empty line gives one
// empty word. Double or trailing spaces give empty words too: "a " splits into "a" and "". The
// parser then refuses these as unknown keys.
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at <= line.size();) {
    std::size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// 0 is refused, which leaves it free to mean "no id" in id_word() and in the counters that start
// from it.
bool positive_number(const std::string& text, std::uint64_t& number) {
  return read_invoice_number(text, number) && number > 0;
}

// The value of `id=` when a line's words hold one that reads, so that a
// damaged line's id is still never given again.
std::uint64_t id_word(const std::string& line) {
  for (const std::string& word : words_of(line)) {
    std::uint64_t id = 0;
    if (word.rfind("id=", 0) == 0 && positive_number(word.substr(3), id)) return id;
  }
  return 0;
}

// One key of a line: its form as a problem tells it, and its reader.
struct key_form {
  const char* key;
  const char* form;
  // Stores the value in the event and returns false when it is bad; the event may then be partly
  // filled.
  bool (*read)(const std::string& value, payment_event& event);
};

bool read_id(const std::string& v, payment_event& e) { return positive_number(v, e.id); }
bool read_invoice(const std::string& v, payment_event& e) { return positive_number(v, e.invoice); }
bool read_of(const std::string& v, payment_event& e) { return positive_number(v, e.of); }
bool read_credit(const std::string& v, payment_event& e) { return positive_number(v, e.credit); }
bool read_date(const std::string& v, payment_event& e) {
  e.date = v;
  return check_iso_date("", v).empty();
}
bool read_amount(const std::string& v, payment_event& e) {
  result<std::int64_t> pence = parse_pence(v);
  if (!pence.ok() || pence.value() <= 0) return false;
  e.pence = pence.value();
  return true;
}
bool read_ref(const std::string& v, payment_event& e) { return decode_tag_value(v, e.ref); }

// Built once and kept, so pointers into the table stay valid. When several keys are missing, the
// first in this order is the one reported.
const std::vector<key_form>& payment_keys() {
  static const std::vector<key_form> keys = {
      {"id", "a whole number of 1 or more", read_id},
      {"invoice", "an invoice number", read_invoice},
      {"date", "a date YYYY-MM-DD", read_date},
      {"amount", "an amount above 0 with two decimals", read_amount},
      {"ref", "a percent-encoded text", read_ref},
  };
  return keys;
}

// No amount here: a reversal undoes its payment as a whole. It names the invoice again so that
// read_payments() can hold it against the payment's.
const std::vector<key_form>& reversal_keys() {
  static const std::vector<key_form> keys = {
      {"id", "a whole number of 1 or more", read_id},
      {"of", "a payment id", read_of},
      {"invoice", "an invoice number", read_invoice},
      {"date", "a date YYYY-MM-DD", read_date},
  };
  return keys;
}

const std::vector<key_form>& refund_keys() {
  static const std::vector<key_form> keys = {
      {"id", "a whole number of 1 or more", read_id},
      {"credit", "a credit note's number", read_credit},
      {"invoice", "an invoice number", read_invoice},
      {"date", "a date YYYY-MM-DD", read_date},
      {"amount", "an amount above 0 with two decimals", read_amount},
      {"ref", "a percent-encoded text", read_ref},
  };
  return keys;
}

const std::vector<key_form>& refund_reversal_keys() {
  static const std::vector<key_form> keys = {
      {"id", "a whole number of 1 or more", read_id},
      {"of", "a refund id", read_of},
      {"credit", "a credit note's number", read_credit},
      {"invoice", "an invoice number", read_invoice},
      {"date", "a date YYYY-MM-DD", read_date},
  };
  return keys;
}

// The keys of each kind of line, by the word it starts with.
struct line_kind {
  const char* word;
  payment_event::kind what;
  const std::vector<key_form>& (*keys)();
};
constexpr line_kind line_kinds[] = {
    {payment_word, payment_event::kind::payment, payment_keys},
    {reversal_word, payment_event::kind::reversal, reversal_keys},
    {refund_word, payment_event::kind::refund, refund_keys},
    {refund_reversal_word, payment_event::kind::refund_reversal, refund_reversal_keys},
};

// Adds `pence` to `sum`; false, leaving it, when the sum would not fit.
bool add_pence(std::int64_t& sum, std::int64_t pence) {
  std::int64_t total = 0;
  if (__builtin_add_overflow(sum, pence, &total)) return false;
  sum = total;
  return true;
}

// Hands each line of `path` to `on_line` with whether it had its line end,
// up to `max_lines` complete ones. A missing file has none.
std::string each_line(const std::string& path, std::size_t max_lines,
                      const std::function<void(const std::string& line, bool line_end)>& on_line) {
  if (nothing_at(path)) return "";
  result<open_file> file = open_for_reading(path);
  if (!file.ok()) return file.error();
  file_lines lines(file.value(), path);
  std::string line;
  bool line_end = true;
  for (std::size_t complete = 0; complete < max_lines && lines.next(line, line_end);) {
    on_line(line, line_end);
    if (line_end) ++complete;
  }
  return lines.failure();
}

// refund-reversal id -> the line, and its number in the file.
using refund_reversal_lines = std::map<std::uint64_t, std::pair<payment_event, std::size_t>>;

// The first reading's part of a refund or a refund-reversal: the refunds'
// ids, in `refund_ids`, and which refund each refund-reversal undoes, in
// the summary and in `reversals`; or why it undoes none.
void note_refund(payments_summary& summary, number_set& refund_ids, refund_reversal_lines& reversals,
                 std::size_t line, const payment_event& event) {
  if (event.what == payment_event::kind::refund) {
    refund_ids.insert(event.id);
    return;
  }
  const std::string reversal = "refund-reversal " + std::to_string(event.id) + " of refund " + std::to_string(event.of);
  if (!refund_ids.contains(event.of)) {
    summary.problems.emplace_back(line, reversal + ", which no line before it holds");
  } else if (auto earlier = summary.refunds_reversed.find(event.of); earlier != summary.refunds_reversed.end()) {
    summary.problems.emplace_back(line, reversal + ", which refund-reversal " + std::to_string(earlier->second) +
                                            " reversed already");
  } else {
    summary.refunds_reversed[event.of] = event.id;
    reversals[event.id] = {event, line};
  }
}

// "credit note 16673 of invoice 16671", as the problems of refunds name one.
std::string credit_note_of(const payment_event& event) {
  return "credit note " + std::to_string(event.credit) + " of invoice " + std::to_string(event.invoice);
}

// The second reading's part of a refund: whether the refund-reversal that
// names it (of `reversals`, by id) undoes it, and its sums. Every credit
// note and invoice a refund names has its sum, a reversed one too, so that
// one the ledger does not hold is found.
void count_refund(payments_summary& summary, const refund_reversal_lines& reversals, std::size_t line,
                  const payment_event& event, const payment_visitor& on_refund) {
  const std::string refund = "refund " + std::to_string(event.id);
  refund_sum& sum = summary.refunds[event.credit];
  if (sum.invoice == 0) sum.invoice = event.invoice;
  if (sum.invoice != event.invoice) {
    summary.problems.emplace_back(line, refund + " names invoice " + std::to_string(event.invoice) +
                                            ", but the refunds before it of credit note " +
                                            std::to_string(event.credit) + " name invoice " +
                                            std::to_string(sum.invoice));
    return;
  }
  bool reversed = false;
  if (auto by = summary.refunds_reversed.find(event.id); by != summary.refunds_reversed.end()) {
    const auto& [reversal, reversal_line] = reversals.at(by->second);
    if (reversal.credit == event.credit && reversal.invoice == event.invoice) {
      reversed = true;
    } else {
      summary.problems.emplace_back(reversal_line, "refund-reversal " + std::to_string(reversal.id) + " names " +
                                                       credit_note_of(reversal) + ", but " + refund + " is of " +
                                                       credit_note_of(event));
      summary.refunds_reversed.erase(by);
    }
  }
  std::int64_t& of_invoice = summary.refunded[event.invoice];
  std::int64_t note_total = sum.pence, invoice_total = of_invoice;
  if (!reversed && add_pence(note_total, event.pence) && add_pence(invoice_total, event.pence)) {
    sum.pence = note_total;
    of_invoice = invoice_total;
  } else if (!reversed) {
    summary.problems.emplace_back(line, "credit note " + std::to_string(event.credit) +
                                            ": its refunds add up past what can be counted");
  }
  if (on_refund) on_refund(line, event, reversed);
}

// reversal id -> the invoice it names and its line.
using reversal_invoices = std::map<std::uint64_t, std::pair<std::uint64_t, std::size_t>>;

// The first reading's part of a reversal: which payment (of `payment_ids`)
// it reverses, in the summary, and the invoice it names, in `invoices`; or
// why it reverses none.
void note_reversal(payments_summary& summary, const number_set& payment_ids, reversal_invoices& invoices,
                   std::size_t line, const payment_event& event) {
  const std::string reversal = "reversal " + std::to_string(event.id) + " of payment " + std::to_string(event.of);
  if (!payment_ids.contains(event.of)) {
    summary.problems.emplace_back(line, reversal + ", which no line before it holds");
  } else if (auto earlier = summary.reversed.find(event.of); earlier != summary.reversed.end()) {
    summary.problems.emplace_back(line, reversal + ", which reversal " + std::to_string(earlier->second) +
                                            " reversed already");
  } else {
    summary.reversed[event.of] = event.id;
    invoices[event.id] = {event.invoice, line};
  }
}

// The second reading's part of a payment: whether the reversal that names
// it (of `invoices`, by id) undoes it, and its invoice's sum. Every invoice
// a payment names has its sum, a reversed one too, so that a payment of an
// invoice the ledger does not hold is found.
void count_payment(payments_summary& summary, reversal_invoices& invoices, std::size_t line,
                   const payment_event& event, const payment_visitor& on_payment) {
  bool reversed = false;
  if (auto by = summary.reversed.find(event.id); by != summary.reversed.end()) {
    const auto [named, reversal_line] = invoices[by->second];
    if (named == event.invoice) {
      reversed = true;
    } else {
      summary.problems.emplace_back(reversal_line, "reversal " + std::to_string(by->second) + " names invoice " +
                                              std::to_string(named) + ", but payment " + std::to_string(event.id) +
                                              " is of invoice " + std::to_string(event.invoice));
      summary.reversed.erase(by);
    }
  }
  std::int64_t& sum = summary.paid[event.invoice];
  if (!reversed && !add_pence(sum, event.pence)) {
    summary.problems.emplace_back(line, "invoice " + std::to_string(event.invoice) +
                                            ": its payments add up past what can be counted");
  }
  if (on_payment) on_payment(line, event, reversed);
}

}  // namespace

std::string payment_line(const payment_event& event) {
  using kind = payment_event::kind;
  std::string line;
  if (event.what == kind::payment || event.what == kind::refund) {
    line = std::string(event.what == kind::payment ? payment_word : refund_word) + " id=" + std::to_string(event.id);
    if (event.what == kind::refund) line += " credit=" + std::to_string(event.credit);
    line += " invoice=" + std::to_string(event.invoice) + " date=" + event.date + " amount=" + pence_text(event.pence);
    if (!event.ref.empty()) line += " ref=" + encode_tag_value(event.ref);
  } else {
    line = std::string(event.what == kind::reversal ? reversal_word : refund_reversal_word) +
           " id=" + std::to_string(event.id) + " of=" + std::to_string(event.of);
    if (event.what == kind::refund_reversal) line += " credit=" + std::to_string(event.credit);
    line += " invoice=" + std::to_string(event.invoice) + " date=" + event.date;
  }
  return with_check_word(line) + "\n";
}

std::string parse_payment_line(const std::string& line, payment_event& event) {
  event = payment_event{};
  // Saved with CR LF line ends: refused whatever its last word is (a
  // reference would take the byte in), and named, as shown it would garble
  // the message.
  if (!line.empty() && line.back() == '\r') return "ends with a carriage return (a line end saved as CR LF)";
  result<std::string> content = line_content(line);
  if (!content.ok()) return content.error();
  std::vector<std::string> words = words_of(content.value());
  const std::vector<key_form>* keys = nullptr;
  for (const line_kind& kind : line_kinds) {
    if (words.front() != kind.word) continue;
    keys = &kind.keys();
    event.what = kind.what;
  }
  if (keys == nullptr) return "not a payment or reversal line";
  std::set<std::string> seen;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Words are split at each blank, so a doubled or trailing one leaves
    // an empty word, which would show as nothing after "unknown key: ".
    if (word.empty()) {
      return i + 1 < words.size() ? "an empty word: two blanks in a row" : "an empty word: a blank at its end";
    }
    const std::size_t equals = word.find('=');
    const std::string key = word.substr(0, equals);
    const key_form* form = nullptr;
    for (const key_form& candidate : *keys) {
      if (equals != std::string::npos && key == candidate.key) form = &candidate;
    }
    if (form == nullptr) return "unknown key: " + visible_text(word);
    if (!seen.insert(key).second) return "key given twice: " + visible_text(word);
    if (!form->read(word.substr(equals + 1), event)) return "bad value: " + visible_text(word) + " (" + form->form + ")";
  }
  for (const key_form& form : *keys) {
    if (std::string(form.key) != "ref" && seen.count(form.key) == 0) return "missing " + std::string(form.key) + "=";
  }
  return "";
}

bool is_closed_torn_line(const std::string& line) {
  // The mark's last character is dropped because lines arrive here without their line end.
  const std::string_view mark = torn_line_close.substr(0, torn_line_close.size() - 1);
  return line.size() >= mark.size() && line.compare(line.size() - mark.size(), mark.size(), mark) == 0;
}

std::int64_t payments_summary::paid_for(std::uint64_t invoice) const {
  auto found = paid.find(invoice);
  return found == paid.end() ? 0 : found->second;
}

std::int64_t payments_summary::refunded_for(std::uint64_t invoice) const {
  auto found = refunded.find(invoice);
  return found == refunded.end() ? 0 : found->second;
}

std::int64_t payments_summary::refunded_against(std::uint64_t credit) const {
  auto found = refunds.find(credit);
  return found == refunds.end() ? 0 : found->second.pence;
}

result<std::uint64_t> next_event_id(const std::string& path, const payments_summary& summary) {
  if (summary.highest_id == std::numeric_limits<std::uint64_t>::max()) {
    return failed{path + ": id " + std::to_string(summary.highest_id) +
                  " is the largest there is, so nothing more can be recorded in it"};
  }
  return summary.next_id();
}

result<payments_summary> read_payments(
    const std::string& path,
    const std::function<void(std::size_t line, const payment_event& payment, bool reversed)>& on_payment,
    std::size_t max_lines) {
  return read_payments(path, on_payment, {}, max_lines);
}

result<payments_summary> read_payments(const std::string& path, const payment_visitor& on_payment,
                                       const payment_visitor& on_refund, std::size_t max_lines) {
  payments_summary summary;
  // The first reading: the lines' problems, the ids, and which payments
  // and refunds are reversed (and by whom, for the second reading to hold
  // against the payment's invoice and the refund's credit note).
  number_set payment_ids, refund_ids;
  reversal_invoices invoice_of_reversal;
  refund_reversal_lines refund_reversals;
  std::uint64_t last_id = 0;
  payment_event event;
  std::size_t line = 0;
  std::string failure = each_line(path, max_lines, [&](const std::string& text, bool line_end) {
    if (!line_end) {
      summary.ends_with_line_end = false;
      summary.highest_id = std::max(summary.highest_id, id_word(text));
      return;
    }
    ++line;
    summary.lines = line;
    if (is_closed_torn_line(text)) {
      summary.torn.push_back(line);
      summary.highest_id = std::max(summary.highest_id, id_word(text));
      return;
    }
    if (std::string reason = parse_payment_line(text, event); !reason.empty()) {
      summary.problems.emplace_back(line, reason);
      summary.highest_id = std::max(summary.highest_id, id_word(text));
      return;
    }
    summary.highest_id = std::max(summary.highest_id, event.id);
    if (event.id <= last_id) {
      summary.problems.emplace_back(line, "id " + std::to_string(event.id) + " is not above the id before it (" +
                                              std::to_string(last_id) + ")");
      return;
    }
    last_id = event.id;
    if (event.what == payment_event::kind::payment) {
      payment_ids.insert(event.id);
      return;
    }
    if (event.what == payment_event::kind::refund || event.what == payment_event::kind::refund_reversal) {
      note_refund(summary, refund_ids, refund_reversals, line, event);
      return;
    }
    note_reversal(summary, payment_ids, invoice_of_reversal, line, event);
  });
  if (!failure.empty()) return failed{failure};

  // The second reading, of the lines the first one read: the sums.
  const std::size_t read_lines = summary.lines;
  std::size_t problems_before = summary.problems.size();
  line = 0;
  last_id = 0;
  failure = each_line(path, read_lines, [&](const std::string& text, bool line_end) {
    if (!line_end) return;
    ++line;
    if (is_closed_torn_line(text) || !parse_payment_line(text, event).empty() || event.id <= last_id) return;
    last_id = event.id;
    if (event.what == payment_event::kind::refund) {
      count_refund(summary, refund_reversals, line, event, on_refund);
      return;
    }
    if (event.what != payment_event::kind::payment) return;
    count_payment(summary, invoice_of_reversal, line, event, on_payment);
  });
  if (!failure.empty()) return failed{failure};
  if (summary.problems.size() > problems_before) {
    std::stable_sort(summary.problems.begin(), summary.problems.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  return summary;
}

std::string read_sound_events(const std::string& path, const payments_summary& summary,
                              const event_visitor& on_event) {
  std::set<std::size_t> skipped(summary.torn.begin(), summary.torn.end());
  for (const auto& [line, problem] : summary.problems) skipped.insert(line);
  if (summary.lines == 0) return "";
  std::size_t line = 0;
  payment_event event;
  return each_line(path, summary.lines, [&](const std::string& text, bool line_end) {
    if (!line_end) return;
    ++line;
    if (!skipped.count(line) && parse_payment_line(text, event).empty()) on_event(line, event);
  });
}

// The summary must describe the file as it now ends, since its flag decides whether a torn line is
// closed first. The mark and the new line go out in one append.
std::string append_payment(const std::string& path, const payments_summary& summary, const payment_event& event) {
  std::string bytes = summary.ends_with_line_end ? "" : std::string(torn_line_close);
  return append_whole(path, bytes + payment_line(event));
}

std::int64_t invoice_total_pence(const issued_invoice& entry) {
  const invoice_amounts amounts = entry_amounts(entry);
  return amounts.subtotal_pence + amounts.vat_pence;
}

}  // namespace qalo::invoice_tool
