#include "qalo-invoice/issue/missing_files.h"

#include <string>

#include "einvoice/pdf_attachment.h"
#include "invoice/invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/issue/render_issued.h"

namespace qalo::invoice_tool {

bool files_wanted(const issued_invoice& entry) {
  qalo::bz::invoice record = renderable(entry);
  const bool pdf = mode_of(entry) == render_mode::pdf;
  const bool einvoice = entry.einvoice.value_or(einvoice_syntax::none) != einvoice_syntax::none;
  const std::string path = record.outbox_path(pdf ? ".pdf" : ".svg");
  return !exists(path) || (einvoice && !exists(record.outbox_path(".xml"))) ||
         (einvoice && pdf && !einvoice::read_attachment(path, einvoice::attachment_name).error.empty());
}

}  // namespace qalo::invoice_tool
