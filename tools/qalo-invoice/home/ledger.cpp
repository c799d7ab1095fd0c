/*
 * Turns issued invoices into ledger lines and back. A line is the record's own text form followed
 * by key=value words, passed through with_check_word(); the table of known_tags() drives both
 * directions, its writers in entry_line() and its checks and readers in parse_entry(). Words that
 * the table does not know, or whose value it finds bad, travel in `kept_words` still encoded, so
 * that rewriting a line does not lose them. read_entries() runs parse_entry() over a whole ledger
 * and sorts its lines into entries and damaged ones.
 */
#include "qalo-invoice/home/ledger.h"

#include <limits>
#include <locale>
#include <set>
#include <sstream>

#include "qalo-invoice/base/iso_date.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/home/check_word.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/input/einvoice_syntax.h"
#include "qalo-invoice/input/electronic_address.h"
#include "qalo-invoice/input/lines_text.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/input/vat_by_rate.h"
#include "qalo-invoice/seller/profile_checks.h"

namespace qalo::invoice_tool {
namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

// Takes both cases, though encode_tag_value() writes upper case. The -1 for any other character is
// what decode_tag_value() tests for.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decides between a word and damage: parse_entry() gives up on the whole line when a key fails, so
// "Town=x" or "=x" makes the line unreadable, while a well-formed unknown key is kept.
bool valid_key(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// For tags where an empty value is a value of its own: a `file_tag` that is set but empty is
// written and must read back as set.
bool any_value(std::string_view) { return true; }

bool not_empty(std::string_view value) { return !value.empty(); }

bool pdf_or_svg(std::string_view value) { return value == "pdf" || value == "svg"; }

bool einvoice_name(std::string_view value) { return parse_einvoice_syntax(value).has_value(); }

bool hex16(std::string_view value) {
  return value.size() == 16 && value.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// As std::to_string() writes a count from 1: no sign, no leading zero.
bool whole_from_one(std::string_view value) {
  if (value.empty() || value.size() > 19 || value[0] == '0') return false;
  return value.find_first_not_of("0123456789") == std::string_view::npos;
}

// Only the rate's own text form: "20", "17.5", never "20.0" or "+20".
bool rate_as_written(std::string_view value) {
  result<std::int64_t> rate = parse_rate(value);
  return rate.ok() && rate_text(rate.value()) == value;
}

// The code must already equal its normalised form; one that check_country() accepts but would
// change is a bad value.
bool country_code(std::string_view value) {
  std::string normalised;
  return check_country(value, normalised).empty() && normalised == value;
}

bool iso_date(std::string_view value) { return check_iso_date("", value).empty(); }

bool endpoint_text(std::string_view value) { return read_electronic_address(value).ok(); }

bool lines_as_written(std::string_view value) { return read_lines_text(value).ok(); }

bool vat_as_written(std::string_view value) { return read_vat_by_rate(value).ok(); }

// Null means a key the table does not have, which parse_entry() keeps rather than refuses.
const tag_form* form_of(std::string_view key) {
  for (const tag_form& form : known_tags()) {
    if (key == form.key) return &form;
  }
  return nullptr;
}

// The text fields of the line, written only when not empty.
template <std::string issued_invoice::*field>
void read_text(std::string_view value, issued_invoice& entry) {
  entry.*field = std::string(value);
}
// The member is a template argument, so each use is a plain function that fits a table row without
// a lambda. An empty text gives no word at all, which is why an empty field and an absent one are
// the same for these tags.
template <std::string issued_invoice::*field>
std::optional<std::string> write_text(const issued_invoice& entry) {
  if ((entry.*field).empty()) return std::nullopt;
  return entry.*field;
}

template <std::size_t i>
void read_address(std::string_view value, issued_invoice& entry) {
  entry.address[i] = std::string(value);
}
// Unlike write_text(), this goes by whether the line is set: one set to an empty text would be
// written as a key with nothing after the "=". entry_for() therefore sets just the lines that have
// text.
template <std::size_t i>
std::optional<std::string> write_address(const issued_invoice& entry) {
  return entry.address[i];
}

// A number's digits as its readers always took them; none for other text.
std::optional<std::uint64_t> whole_of(std::string_view value) {
  if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::stoull(std::string(value));
}

std::optional<std::string> whole_text(const std::optional<std::uint64_t>& number) {
  if (!number) return std::nullopt;
  return std::to_string(*number);
}

std::optional<std::string> text_if(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

// Each row holds a key, the wording of its valid form for problem messages, a check, a reader and
// a writer. parse_entry() calls the reader even after the check has refused the value, so a reader
// must cope with any text. The order of rows does not matter for the line, whose words are sorted
// by key. A tag added here is read, checked and written without further change, but its field must
// also be added to same_invoice().
const std::vector<tag_form>& known_tags() {
  // Built before the table, which is given a pointer to its characters; being static, it lasts as
  // long as the table.
  static const std::string einvoice_form = spelled_choices(einvoice_choices);
  using entry_t = issued_invoice;
  using text = std::optional<std::string>;
  static const std::vector<tag_form> table = {
      {tags::addr1, "any text", any_value, read_address<0>, write_address<0>},
      {tags::addr2, "any text", any_value, read_address<1>, write_address<1>},
      {tags::addr3, "any text", any_value, read_address<2>, write_address<2>},
      {tags::batch, "16 lower-case hex digits", hex16,
       [](std::string_view v, entry_t& e) { e.batch.batch = std::string(v); },
       [](const entry_t& e) { return text_if(e.batch.batch); }},
      {tags::buyer_country, "an ISO 3166-1 alpha-2 country code", country_code, read_text<&entry_t::buyer_country>,
       write_text<&entry_t::buyer_country>},
      {tags::buyer_endpoint, "SCHEME:ID of the Peppol list of electronic address schemes", endpoint_text,
       read_text<&entry_t::buyer_endpoint>, write_text<&entry_t::buyer_endpoint>},
      {tags::buyer_ref, "a text", not_empty, read_text<&entry_t::buyer_ref>, write_text<&entry_t::buyer_ref>},
      {tags::client, "a client key", not_empty, read_text<&entry_t::client>, write_text<&entry_t::client>},
      {tags::credits, "a whole number of 1 or more", whole_from_one,
       [](std::string_view v, entry_t& e) { e.credit.number = whole_of(v); },
       [](const entry_t& e) { return whole_text(e.credit.number); }},
      {tags::credits_date, "a date YYYY-MM-DD", iso_date,
       [](std::string_view v, entry_t& e) { e.credit.date = std::string(v); },
       [](const entry_t& e) { return text_if(e.credit.date); }},
      {tags::einvoice, einvoice_form.c_str(), einvoice_name,
       [](std::string_view v, entry_t& e) { e.einvoice = parse_einvoice_syntax(v); },
       [](const entry_t& e) { return e.einvoice ? text(syntax_name(*e.einvoice)) : std::nullopt; }},
      {tags::einvoice_form, "2 or 3", [](std::string_view value) { return value == "2" || value == "3"; },
       [](std::string_view v, entry_t& e) {
         // Anything but "3" reads as the form with lines. A value of "7" is thus reported and read
         // as that form, yet written back as "7" from `kept_words`.
         e.einvoice_form = v == "3" ? einvoice_edition::page_order : einvoice_edition::lines;
       },
       [](const entry_t& e) {
         // The enumerators' numbers are what the ledger holds, so renumbering them would change
         // the meaning of lines already written.
         return e.einvoice_form ? text(std::to_string(static_cast<int>(*e.einvoice_form))) : std::nullopt;
       }},
      {tags::key, "16 lower-case hex digits", hex16, [](std::string_view v, entry_t& e) { e.batch.key = std::string(v); },
       [](const entry_t& e) { return text_if(e.batch.key); }},
      {tags::line, "a whole number of 1 or more", whole_from_one,
       [](std::string_view v, entry_t& e) { e.batch.line = whole_of(v); },
       [](const entry_t& e) { return whole_text(e.batch.line); }},
      {tags::lines, "the lines as the tool writes them", lines_as_written,
       read_text<&entry_t::lines>, write_text<&entry_t::lines>},
      {tags::note, "a text", not_empty, read_text<&entry_t::note>, write_text<&entry_t::note>},
      {tags::order_ref, "a text", not_empty, read_text<&entry_t::order_ref>, write_text<&entry_t::order_ref>},
      {tags::out, "pdf or svg", pdf_or_svg,
       [](std::string_view v, entry_t& e) {
         // Tested again because refused values get here too: "PDF" leaves `out` unset instead of
         // being taken for svg.
         if (pdf_or_svg(v)) e.out = v == "pdf" ? render_mode::pdf : render_mode::svg_only;
       },
       [](const entry_t& e) {
         return e.out ? text(*e.out == render_mode::pdf ? "pdf" : "svg") : std::nullopt;
       }},
      {tags::page_form, "2", [](std::string_view value) { return value == "2"; },
       [](std::string_view v, entry_t& e) { e.page_shows_discounts = v == "2"; },
       [](const entry_t& e) { return e.page_shows_discounts ? text("2") : std::nullopt; }},
      {tags::postcode, "a text", not_empty, read_text<&entry_t::postcode>, write_text<&entry_t::postcode>},
      {tags::profile, "16 lower-case hex digits", hex16, read_text<&entry_t::profile_hash>,
       write_text<&entry_t::profile_hash>},
      {tags::credit_reason, "a reason", not_empty,
       [](std::string_view v, entry_t& e) { e.credit.reason = std::string(v); },
       [](const entry_t& e) { return text_if(e.credit.reason); }},
      {tags::seq, "a whole number of 1 or more", whole_from_one,
       [](std::string_view v, entry_t& e) { e.batch.seq = whole_of(v); },
       [](const entry_t& e) { return whole_text(e.batch.seq); }},
      {tags::file_tag, "any text", any_value, [](std::string_view v, entry_t& e) { e.file_tag = std::string(v); },
       [](const entry_t& e) { return e.file_tag; }},
      {tags::tax_point, "a date YYYY-MM-DD", iso_date, read_text<&entry_t::tax_point>, write_text<&entry_t::tax_point>},
      {tags::template_svg, "16 lower-case hex digits", hex16, read_text<&entry_t::template_hash>,
       write_text<&entry_t::template_hash>},
      {tags::town, "a text", not_empty, read_text<&entry_t::town>, write_text<&entry_t::town>},
      {tags::vat_left, "RATE:VAT, ... as the tool writes them, e.g. 20:2.00", vat_as_written,
       [](std::string_view v, entry_t& e) { e.credit.vat_left = std::string(v); },
       [](const entry_t& e) { return text_if(e.credit.vat_left); }},
      {tags::vat_rate, "a rate in percent as the tool writes it, e.g. 20 or 17.5", rate_as_written,
       [](std::string_view v, entry_t& e) {
         // A rate that parses but is not in its own text form is still read; parse_entry() keeps
         // its spelling for writing back.
         if (result<std::int64_t> rate = parse_rate(v); rate.ok()) e.vat_rate = rate.value();
       },
       [](const entry_t& e) { return e.vat_rate ? text(rate_text(*e.vat_rate)) : std::nullopt; }},
      {tags::void_reason, "a reason", not_empty, read_text<&entry_t::void_reason>, write_text<&entry_t::void_reason>},
  };
  return table;
}

// Ends in a newline, which entry_line() takes off again before it adds its words.
std::string ledger_line(const qalo::bz::invoice& record) {
  std::ostringstream out;
  // The ledger must read back the same whatever locale a caller set.
  out.imbue(std::locale::classic());
  // Enough significant digits, 17 for the usual 64-bit double, for a value to read back as exactly
  // the same double; the default of 6 would round larger amounts.
  out.precision(std::numeric_limits<double>::max_digits10);
  record.to_stream(out);
  out << '\n';
  return out.str();
}

// Records are compared by their text form, so a difference that the form does not write does not
// count. Every other field is listed by hand: one left out would let two different entries pass as
// equal.
bool same_invoice(const issued_invoice& a, const issued_invoice& b) {
  return ledger_line(a.record) == ledger_line(b.record) && a.file_tag == b.file_tag && a.address == b.address &&
         a.out == b.out && a.vat_rate == b.vat_rate && a.einvoice == b.einvoice && a.einvoice_form == b.einvoice_form &&
         a.buyer_country == b.buyer_country && a.buyer_endpoint == b.buyer_endpoint && a.batch == b.batch &&
         a.profile_hash == b.profile_hash && a.template_hash == b.template_hash && a.lines == b.lines &&
         a.page_shows_discounts == b.page_shows_discounts && a.tax_point == b.tax_point &&
         a.buyer_ref == b.buyer_ref && a.order_ref == b.order_ref && a.note == b.note && a.town == b.town &&
         a.postcode == b.postcode && a.client == b.client && a.credit == b.credit && a.void_reason == b.void_reason &&
         a.kept_words == b.kept_words;
}

// White space must not survive in a value, since parse_entry() splits words at it, and "%" must
// not, since it starts an escape. So "5% off" becomes "5%25%20off", and the two UTF-8 bytes of an
// accented e become "%C3%A9". An "=" may stay: a word is split at its first one, and a key cannot
// hold any.
std::string encode_tag_value(std::string_view value) {
  std::string out;
  for (char c : value) {
    // Where plain char is signed, bytes from 0x80 up are negative; shifted as they are, they would
    // index before the start of `hex_digits`.
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || c == '%') {
      out += '%';
      out += hex_digits[byte >> 4];
      out += hex_digits[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

// Clears `value` before it reads `text`, so `text` must not be a view of that same string;
// entry_words() decodes into a second one. On failure `value` holds what was decoded up to the bad
// escape.
bool decode_tag_value(std::string_view text, std::string& value) {
  value.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      value += text[i];
      continue;
    }
    // An escape needs two more characters: "%4" fails here, while "%41" goes on to give "A".
    if (i + 2 >= text.size()) return false;
    int high = hex_value(text[i + 1]);
    int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return false;
    value += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

namespace {

// Every word of the entry by its key, its value encoded, so that they are
// written in key order; a kept word as it was read, over its field's.
std::map<std::string, std::string> encoded_words(const issued_invoice& entry) {
  std::map<std::string, std::string> words;
  for (const tag_form& form : known_tags()) {
    if (std::optional<std::string> value = form.write(entry)) words[form.key] = encode_tag_value(*value);
  }
  // Must come after the fields' words, so that a bad value goes back as it was read and not as its
  // field understood it. Kept values are already encoded; encoding them again would turn "%20"
  // into "%2520".
  for (const auto& [key, value] : entry.kept_words) words[key] = value;
  return words;
}

}  // namespace

std::map<std::string, std::string> entry_words(const issued_invoice& entry) {
  std::map<std::string, std::string> words = encoded_words(entry);
  for (auto& [key, value] : words) {
    std::string decoded;
    // A value that does not decode stays in its encoded spelling. Values kept by parse_entry() do
    // decode, since it refuses a line with one that does not.
    if (decode_tag_value(value, decoded)) value = decoded;
  }
  return words;
}

// The words come from a map sorted by key, so equal entries give equal lines. The newline is taken
// off first and put back last, so that with_check_word() sees the line's content without it.
std::string entry_line(const issued_invoice& entry) {
  const std::map<std::string, std::string> words = encoded_words(entry);
  std::string line = ledger_line(entry.record);
  line.pop_back();
  bool first = true;
  for (const auto& [key, value] : words) {
    if (!first) line += ' ';
    line += key + "=" + value;
    first = false;
  }
  return with_check_word(line) + "\n";
}

// Starts from `details` and lets the record win: `record`, `file_tag` and `out` are replaced
// whatever `details` held. An address line is replaced where the record's has text; where it is
// empty, the one in `details` stays.
issued_invoice entry_for(const qalo::bz::invoice& record, bool pdf, const issued_invoice& details) {
  issued_invoice entry = details;
  entry.record = record;
  entry.file_tag = record.file_tag;
  const std::string* lines[] = {&record.cli_addr1, &record.cli_addr2, &record.cli_addr3};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!lines[i]->empty()) entry.address[i] = *lines[i];
  }
  entry.out = pdf ? render_mode::pdf : render_mode::svg_only;
  return entry;
}

// The way back from entry_for(): what the line keeps in words is put into the record again, an
// absent word as "". The total is worked out anew from subtotal and VAT, whatever the entry's
// record held.
qalo::bz::invoice renderable(const issued_invoice& entry) {
  qalo::bz::invoice record = entry.record;
  record.file_tag = entry.file_tag.value_or("");
  record.cli_addr1 = entry.address[0].value_or("");
  record.cli_addr2 = entry.address[1].value_or("");
  record.cli_addr3 = entry.address[2].value_or("");
  record.total = record.subtotal + record.total_vat;
  return record;
}

issued_invoice renderable_entry(const issued_invoice& entry) {
  issued_invoice made = entry;
  made.record = renderable(entry);
  return made;
}

// `reason` must not be empty: is_void() goes by it, and write_text() would leave the word out, so
// the line would read back as an ordinary invoice whose texts are "void".
issued_invoice void_entry(std::uint64_t number, const std::string& reason) {
  issued_invoice entry;
  // The text form cannot hold an empty text, so each says "void".
  entry.record.id = number;
  entry.record.issue_date = entry.record.due_date = entry.record.client_ref = entry.record.concept = "void";
  entry.void_reason = reason;
  return entry;
}

// Fails in two grades. A returned reason means the line is damaged, and `entry` may then be half
// filled and must not be used. Trouble with a single word goes to `word_problems` instead, and the
// entry remains usable. Both lists may be null, and both are added to, not cleared.
std::string parse_entry(const std::string& line, issued_invoice& entry, std::vector<std::string>* word_problems,
                        std::vector<std::string>* unknown_words) {
  entry = issued_invoice{};
  result<std::string> content = line_content(line);
  if (!content.ok()) return content.error();
  std::istringstream fields(content.value());
  fields.imbue(std::locale::classic());
  // Must run before the loop: it takes the record's fields off the stream, and the loop reads the
  // words from where it stopped.
  std::string reason = entry.record.from_stream(fields);
  if (!reason.empty()) return reason;
  std::set<std::string> seen;
  for (std::string word; fields >> word;) {
    std::size_t equals = word.find('=');
    if (equals == std::string::npos || !valid_key(std::string_view(word).substr(0, equals))) {
      return "unexpected text after the record";
    }
    std::string value;
    if (!decode_tag_value(std::string_view(word).substr(equals + 1), value)) return "bad tag value in " + visible_text(word);
    const std::string key = word.substr(0, equals);
    std::string problem;
    const tag_form* form = form_of(key);
    // A repeated key is reported but neither read nor kept, so writing the entry again drops it.
    // Unknown keys count as well, since the key is noted before its form is looked at.
    if (!seen.insert(key).second) {
      problem = "key given twice: " + visible_text(word) + " (the first is read)";
    } else if (form == nullptr) {
      if (unknown_words != nullptr) unknown_words->push_back(word);
      // The text after the "=" is kept still encoded, as encoded_words() expects. An unknown key
      // is not a problem, so it goes to a list of its own.
      entry.kept_words.emplace(key, word.substr(equals + 1));
    } else {
      // A bad value is kept as it is, and read as its readers always took
      // it: a text as it is, what does not read as no value.
      if (!form->valid(value)) {
        problem = "bad value: " + visible_text(word) + " (" + form->form + ")";
        entry.kept_words.emplace(key, word.substr(equals + 1));
      }
      form->read(value, entry);
    }
    if (!problem.empty() && word_problems != nullptr) word_problems->push_back(problem);
  }
  return "";
}

// Reads nothing but the number a line starts with, so it can give an answer for a line that
// parse_entry() refuses.
std::optional<std::uint64_t> number_word(const std::string& line) {
  // As the text form's reader: white space before the number is skipped.
  std::size_t i = line.find_first_not_of(" \t\v\f\r");
  if (i == std::string::npos) return std::nullopt;
  std::uint64_t number = 0;
  std::size_t start = i;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    auto digit = static_cast<std::uint64_t>(line[i] - '0');
    // Tested before multiplying, as the product could wrap round. With 1844674407370955161 read so
    // far, a next digit 5 gives exactly the largest 64-bit number and passes; a 6 lowers the limit
    // by one and is refused.
    if (number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  // The number must be a word of its own: "12 x" gives 12, while "12x", "-5" and "x" give none.
  if (i == start || (i < line.size() && line[i] != ' ' && line[i] != '\t')) return std::nullopt;
  return number;
}

// `on_word_problem` may be empty, but the other two are called without a test, and an empty
// std::function throws. Line numbers start at 1 and count damaged lines too, so they match the
// file's. The entry passed on lives just for the call.
void read_entries(std::istream& input,
                  const std::function<void(std::size_t line, const issued_invoice& entry)>& on_entry,
                  const std::function<void(std::size_t line, const std::string& reason)>& on_damaged,
                  const std::function<void(std::size_t line, const std::string& problem)>& on_word_problem) {
  std::string text;
  for (std::size_t line = 1; std::getline(input, text); ++line) {
    issued_invoice entry;
    std::vector<std::string> problems;
    std::string reason = parse_entry(text, entry, &problems);
    if (reason.empty()) {
      // A line's word problems are reported before its entry. Those of a damaged line are dropped,
      // as the reason already stands for the whole line.
      if (on_word_problem) {
        for (const std::string& problem : problems) on_word_problem(line, problem);
      }
      on_entry(line, entry);
    } else {
      on_damaged(line, reason);
    }
  }
}

}  // namespace qalo::invoice_tool
