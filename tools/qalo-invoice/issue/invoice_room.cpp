#include "qalo-invoice/issue/invoice_room.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qalo-invoice/home/preflight.h"
#include "qalo-invoice/issue/render_issued.h"

namespace qalo::invoice_tool {
namespace {

constexpr unsigned long long pdf_base_bytes = 64 * 1024;
constexpr unsigned long long pdf_page_bytes = 8 * 1024;
constexpr unsigned long long pdf_glyph_bytes = 256;
// The attachment's file specification, its XMP and the objects qpdf adds.
constexpr unsigned long long attachment_bytes = 16 * 1024;

// The bytes `text` takes in an SVG, escaped as the library escapes values.
unsigned long long escaped_size(std::string_view text) {
  unsigned long long size = text.size();
  for (char c : text) {
    if (c == '&' || c == '<' || c == '>') size += 4;
    if (c == '"' || c == '\'') size += 5;
  }
  return size;
}

// How often each "<:NAME:>" token stands in `template_svg`.
std::map<std::string, unsigned long long, std::less<>> token_counts(std::string_view template_svg) {
  std::map<std::string, unsigned long long, std::less<>> counts;
  for (std::size_t at = template_svg.find("<:"); at != std::string_view::npos; at = template_svg.find("<:", at + 2)) {
    const std::size_t end = template_svg.find(":>", at + 2);
    if (end == std::string_view::npos) break;
    ++counts[std::string(template_svg.substr(at, end + 2 - at))];
  }
  return counts;
}

// The tokens the invoice library fills from the record itself, its amounts
// at their longest.
std::vector<std::pair<std::string, std::string>> library_tokens(const qalo::bz::invoice& record) {
  const std::string amount(40, '0');
  return {{"<:ID:>", std::to_string(record.id)},  {"<:ISSUE_DATE:>", record.issue_date},
          {"<:DUE_DATE:>", record.due_date},      {"<:CLIENT_REF:>", record.client_ref},
          {"<:CLI_ADDR1:>", record.cli_addr1},    {"<:CLI_ADDR2:>", record.cli_addr2},
          {"<:CLI_ADDR3:>", record.cli_addr3},    {"<:CONCEPT:>", record.concept},
          {"<:SUBTOTAL:>", amount},               {"<:TOTAL_VAT:>", amount},
          {"<:TOTAL:>", amount}};
}

// Adds each character of `text` beyond ASCII, as its UTF-8 bytes, to `seen`.
void note_characters(std::string_view text, std::set<char32_t>& seen) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    length = std::min(length, text.size() - i);
    if (length > 1) {
      char32_t code = 0;
      for (std::size_t k = 0; k < length; ++k) code = (code << 8) | static_cast<unsigned char>(text[i + k]);
      seen.insert(code);
    }
    i += length;
  }
}

}  // namespace

unsigned long long files_room(const ledger_entry& entry, const render_source& source, render_mode mode) {
  if (entry.tags.count(tags::lines) == 0) return invoice_files_bytes;
  result<std::vector<page_tokens>> pages = entry_pages(entry, source);
  result<einvoice_texts> einvoice = einvoice_of(ledger_entry{renderable(entry), entry.tags}, source.profile);
  if (!pages.ok() || !einvoice.ok()) return invoice_files_bytes;

  const auto counts = token_counts(source.template_svg);
  const auto count_of = [&counts](const std::string& token) {
    auto found = counts.find(token);
    return found == counts.end() ? 0ULL : found->second;
  };
  const std::vector<std::pair<std::string, std::string>> own = library_tokens(shown_record(entry));
  unsigned long long svgs = 0;
  std::set<char32_t> characters;
  for (const page_tokens& page : pages.value()) {
    svgs += source.template_svg.size();
    for (const auto* tokens : {&page, &own}) {
      for (const auto& [token, value] : *tokens) {
        svgs += count_of(token) * escaped_size(value);
        note_characters(value, characters);
      }
    }
  }
  unsigned long long room = source.template_svg.size() + svgs + einvoice.value().xml.size();
  if (mode == render_mode::pdf) {
    const unsigned long long pdf =
        pdf_base_bytes + pdf_page_bytes * pages.value().size() + pdf_glyph_bytes * characters.size();
    room += pdf;
    if (einvoice.value().wanted) room += pdf + einvoice.value().cii.size() + attachment_bytes;
  }
  return std::max(room, invoice_files_bytes);
}

}  // namespace qalo::invoice_tool
