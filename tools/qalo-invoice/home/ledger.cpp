#include "qalo-invoice/home/ledger.h"

#include <limits>
#include <locale>
#include <sstream>

#include "qalo-invoice/base/iso_date.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/home/check_word.h"
#include "qalo-invoice/input/einvoice_syntax.h"
#include "qalo-invoice/input/electronic_address.h"
#include "qalo-invoice/input/lines_text.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/input/vat_by_rate.h"
#include "qalo-invoice/seller/profile_checks.h"

namespace qalo::invoice_tool {
namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool valid_key(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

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

bool country_code(std::string_view value) {
  std::string normalised;
  return check_country(value, normalised).empty() && normalised == value;
}

bool iso_date(std::string_view value) { return check_iso_date("", value).empty(); }

bool endpoint_text(std::string_view value) { return read_electronic_address(value).ok(); }

bool lines_as_written(std::string_view value) { return read_lines_text(value).ok(); }

bool vat_as_written(std::string_view value) { return read_vat_by_rate(value).ok(); }

const tag_form* form_of(std::string_view key) {
  for (const tag_form& form : known_tags()) {
    if (key == form.key) return &form;
  }
  return nullptr;
}

}  // namespace

const std::vector<tag_form>& known_tags() {
  static const std::vector<tag_form> table = {
      {tags::addr1, "any text", any_value},
      {tags::addr2, "any text", any_value},
      {tags::addr3, "any text", any_value},
      {tags::batch, "16 lower-case hex digits", hex16},
      {tags::buyer_country, "an ISO 3166-1 alpha-2 country code", country_code},
      {tags::buyer_endpoint, "SCHEME:ID of the Peppol list of electronic address schemes", endpoint_text},
      {tags::buyer_ref, "a text", not_empty},
      {tags::client, "a client key", not_empty},
      {tags::credits, "a whole number of 1 or more", whole_from_one},
      {tags::credits_date, "a date YYYY-MM-DD", iso_date},
      {tags::einvoice, "cii, ubl, peppol or none", einvoice_name},
      {tags::einvoice_form, "2 or 3", [](std::string_view value) { return value == "2" || value == "3"; }},
      {tags::key, "16 lower-case hex digits", hex16},
      {tags::line, "a whole number of 1 or more", whole_from_one},
      {tags::lines, "the lines as the tool writes them", lines_as_written},
      {tags::note, "a text", not_empty},
      {tags::order_ref, "a text", not_empty},
      {tags::out, "pdf or svg", pdf_or_svg},
      {tags::page_form, "2", [](std::string_view value) { return value == "2"; }},
      {tags::postcode, "a text", not_empty},
      {tags::profile, "16 lower-case hex digits", hex16},
      {tags::credit_reason, "a reason", not_empty},
      {tags::seq, "a whole number of 1 or more", whole_from_one},
      {tags::file_tag, "any text", any_value},
      {tags::tax_point, "a date YYYY-MM-DD", iso_date},
      {tags::template_svg, "16 lower-case hex digits", hex16},
      {tags::town, "a text", not_empty},
      {tags::vat_left, "RATE:VAT, ... as the tool writes them, e.g. 20:2.00", vat_as_written},
      {tags::vat_rate, "a rate in percent as the tool writes it, e.g. 20 or 17.5", rate_as_written},
      {tags::void_reason, "a reason", not_empty},
  };
  return table;
}

std::string ledger_line(const qalo::bz::invoice& record) {
  std::ostringstream out;
  // The ledger must read back the same whatever locale a caller set.
  out.imbue(std::locale::classic());
  out.precision(std::numeric_limits<double>::max_digits10);
  record.to_stream(out);
  out << '\n';
  return out.str();
}

bool ledger_entry::is_void() const { return tags.count(tags::void_reason) != 0; }

bool ledger_entry::is_credit_note() const { return !is_void() && tags.count(tags::credits) != 0; }

std::string ledger_entry::tag(const std::string& key) const {
  auto found = tags.find(key);
  return found == tags.end() ? std::string() : found->second;
}

std::string encode_tag_value(std::string_view value) {
  std::string out;
  for (char c : value) {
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

bool decode_tag_value(std::string_view text, std::string& value) {
  value.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      value += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    int high = hex_value(text[i + 1]);
    int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return false;
    value += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

std::string entry_line(const ledger_entry& entry) {
  std::string line = ledger_line(entry.record);
  line.pop_back();
  bool first = true;
  for (const auto& [key, value] : entry.tags) {
    if (!first) line += ' ';
    line += key + "=" + encode_tag_value(value);
    first = false;
  }
  return with_check_word(line) + "\n";
}

ledger_entry entry_for(const qalo::bz::invoice& record, bool pdf) {
  ledger_entry entry;
  entry.record = record;
  entry.tags[tags::file_tag] = record.file_tag;
  const std::string* lines[] = {&record.cli_addr1, &record.cli_addr2, &record.cli_addr3};
  const char* const address_keys[] = {tags::addr1, tags::addr2, tags::addr3};
  for (int i = 0; i < 3; ++i) {
    if (!lines[i]->empty()) entry.tags[address_keys[i]] = *lines[i];
  }
  entry.tags[tags::out] = pdf ? "pdf" : "svg";
  return entry;
}

qalo::bz::invoice renderable(const ledger_entry& entry) {
  qalo::bz::invoice record = entry.record;
  record.file_tag = entry.tag(tags::file_tag);
  record.cli_addr1 = entry.tag(tags::addr1);
  record.cli_addr2 = entry.tag(tags::addr2);
  record.cli_addr3 = entry.tag(tags::addr3);
  record.total = record.subtotal + record.total_vat;
  return record;
}

ledger_entry void_entry(std::uint64_t number, const std::string& reason) {
  ledger_entry entry;
  // The text form cannot hold an empty text, so each says "void".
  entry.record.id = number;
  entry.record.issue_date = entry.record.due_date = entry.record.client_ref = entry.record.concept = "void";
  entry.tags[tags::void_reason] = reason;
  return entry;
}

std::string parse_entry(const std::string& line, ledger_entry& entry, std::vector<std::string>* word_problems) {
  entry = ledger_entry{};
  result<std::string> content = line_content(line);
  if (!content.ok()) return content.error();
  std::istringstream fields(content.value());
  fields.imbue(std::locale::classic());
  std::string reason = entry.record.from_stream(fields);
  if (!reason.empty()) return reason;
  for (std::string word; fields >> word;) {
    std::size_t equals = word.find('=');
    if (equals == std::string::npos || !valid_key(std::string_view(word).substr(0, equals))) {
      return "unexpected text after the record";
    }
    std::string value;
    if (!decode_tag_value(std::string_view(word).substr(equals + 1), value)) return "bad tag value in " + visible_text(word);
    const std::string key = word.substr(0, equals);
    const tag_form* form = form_of(key);
    std::string problem;
    if (entry.tags.count(key) != 0) {
      problem = "key given twice: " + visible_text(word) + " (the first is read)";
    } else if (form == nullptr) {
      problem = "unknown key: " + visible_text(word);
    } else if (!form->valid(value)) {
      problem = "bad value: " + visible_text(word) + " (" + form->form + ")";
    }
    if (!problem.empty() && word_problems != nullptr) word_problems->push_back(problem);
    entry.tags.emplace(key, value);
  }
  return "";
}

std::optional<std::uint64_t> number_word(const std::string& line) {
  // As the text form's reader: white space before the number is skipped.
  std::size_t i = line.find_first_not_of(" \t\v\f\r");
  if (i == std::string::npos) return std::nullopt;
  std::uint64_t number = 0;
  std::size_t start = i;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    auto digit = static_cast<std::uint64_t>(line[i] - '0');
    if (number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  if (i == start || (i < line.size() && line[i] != ' ' && line[i] != '\t')) return std::nullopt;
  return number;
}

void read_entries(std::istream& input,
                  const std::function<void(std::size_t line, const ledger_entry& entry)>& on_entry,
                  const std::function<void(std::size_t line, const std::string& reason)>& on_damaged,
                  const std::function<void(std::size_t line, const std::string& problem)>& on_word_problem) {
  std::string text;
  for (std::size_t line = 1; std::getline(input, text); ++line) {
    ledger_entry entry;
    std::vector<std::string> problems;
    std::string reason = parse_entry(text, entry, &problems);
    if (reason.empty()) {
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
