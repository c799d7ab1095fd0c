/*
 * Lays an issued entry's pages out again to count them, and fills their SVGs where the source can
 * be relied on to match what was issued.
 */
#include "qalo-invoice/issue/issued_pages.h"

#include "qalo-invoice/home/issued_snapshots.h"
#include "qalo-invoice/issue/lines_invoice.h"
#include "qalo-invoice/issue/render_issued.h"

namespace qalo::invoice_tool {

result<issued_page_set> issued_pages(const issued_invoice& entry, const home_store& store, const home_paths& paths) {
  if (entry.lines.empty()) return issued_page_set{};
  result<issued_from> source = issued_source(entry, store, paths);
  if (!source.ok()) return failed{source.error()};
  // Refers into `source`, which must live until the SVGs are filled.
  const render_source& from = source.value().source;
  result<std::vector<page_tokens>> pages = entry_pages(entry, from);
  if (!pages.ok()) return failed{pages.error()};
  issued_page_set told;
  told.count = pages.value().size();
  // A warning from issued_source() leaves svgs empty, and the caller gets the count alone.
  if (told.count > 1 && source.value().warning.empty()) {
    const qalo::bz::invoice record = shown_record(entry);
    for (const page_tokens& page : pages.value()) told.svgs.push_back(record.fill_template(from.template_svg, page));
  }
  return told;
}

}  // namespace qalo::invoice_tool
