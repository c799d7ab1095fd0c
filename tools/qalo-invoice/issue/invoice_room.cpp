/*
 * Estimates the disk room an invoice's files need by laying out its pages and making its e-invoice
 * in memory. SVG and XML sizes are measured, while the PDF's is allowed for by its pages and its
 * different characters. One set serves all pages, so a character repeated on each counts once.
 */
#include "qalo-invoice/issue/invoice_room.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "qalo-invoice/home/home_room.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/issue/render_issued.h"

namespace qalo::invoice_tool {
namespace {

constexpr unsigned long long pdf_base_bytes = 64 * 1024;
constexpr unsigned long long pdf_page_bytes = 8 * 1024;
constexpr unsigned long long pdf_glyph_bytes = 256;
// The attachment's embedded-file entry, its XMP and the objects qpdf adds.
constexpr unsigned long long attachment_bytes = 16 * 1024;

// Adds each character of `text` beyond ASCII, as its UTF-8 bytes, to `seen`.
void note_characters(std::string_view text, std::set<char32_t>& seen) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the text is taken as far as it goes, which keeps text[i +
    // k] in range.
    length = std::min(length, text.size() - i);
    if (length > 1) {
      char32_t code = 0;
      // The bytes are packed, not decoded: C3 A9 becomes 0xC3A9, enough to tell characters apart.
      for (std::size_t k = 0; k < length; ++k) code = (code << 8) | static_cast<unsigned char>(text[i + k]);
      seen.insert(code);
    }
    i += length;
  }
}

}  // namespace

unsigned long long files_room(const issued_invoice& entry, const render_source& source, render_mode mode) {
  if (entry.lines.empty()) return invoice_files_bytes;
  result<std::vector<page_tokens>> pages = entry_pages(entry, source);
  result<einvoice_texts> einvoice = einvoice_of(renderable_entry(entry), source.profile);
  if (!pages.ok() || !einvoice.ok()) return invoice_files_bytes;

  // Each page's SVG as the rendering writes it.
  const qalo::bz::invoice record = shown_record(entry);
  unsigned long long svgs = 0;
  std::set<char32_t> characters;
  for (const page_tokens& page : pages.value()) {
    svgs += record.fill_template(source.template_svg, page).size();
    for (const auto& [token, value] : page) note_characters(value, characters);
  }
  for (const std::string* text : {&record.client_ref, &record.cli_addr1, &record.cli_addr2, &record.cli_addr3,
                                  &record.concept}) {
    note_characters(*text, characters);
  }
  unsigned long long room = source.template_svg.size() + svgs + einvoice.value().xml.size();
  if (mode == render_mode::pdf) {
    // Two pages with 10 such characters give 65536 + 16384 + 2560 = 84480 bytes.
    const unsigned long long pdf =
        pdf_base_bytes + pdf_page_bytes * pages.value().size() + pdf_glyph_bytes * characters.size();
    room += pdf;
    if (einvoice.value().wanted) room += pdf + einvoice.value().cii.size() + attachment_bytes;
  }
  return std::max(room, invoice_files_bytes);
}

}  // namespace qalo::invoice_tool
