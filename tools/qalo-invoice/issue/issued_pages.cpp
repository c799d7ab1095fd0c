/*
 * Counts the pages of an issued invoice by laying them out again from its ledger entry with the
 * profile and template it was issued with, and taking the size of the result; the first step that
 * fails ends the count with its error.
 */
#include "qalo-invoice/issue/issued_pages.h"

#include "qalo-invoice/home/issued_snapshots.h"
#include "qalo-invoice/issue/credit_texts.h"
#include "qalo-invoice/issue/lines_invoice.h"
#include "qalo-invoice/issue/render_issued.h"
#include "qalo-invoice/seller/line_pages.h"

namespace qalo::invoice_tool {

result<std::size_t> issued_pages(const ledger_entry& entry, const home_paths& paths) {
  // Answered before issued_source() is asked, so such an entry needs no readable snapshots.
  if (entry.tags.count(tags::lines) == 0) return std::size_t{1};
  result<issued_from> source = issued_source(entry, paths);
  if (!source.ok()) return failed{source.error()};
  result<invoice_view> view = entry_view(entry, source.value().source.profile.date_format);
  if (!view.ok()) return failed{view.error()};
  // The client's town moves into an address line when rendered; that
  // changes no page's rows.
  std::optional<credit_page> credit = credit_page_of(entry);
  // The pointer refers to the local optional, which outlives the call; null stands for an entry
  // that gave no credit page.
  result<std::vector<tool_tokens>> pages = make_invoice_pages(source.value().source.profile, shown_record(entry),
                                                              amounts_of(entry), view.value(),
                                                              source.value().source.template_svg,
                                                              credit ? &*credit : nullptr);
  if (!pages.ok()) return failed{pages.error()};
  return pages.value().size();
}

}  // namespace qalo::invoice_tool
