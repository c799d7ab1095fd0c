/*
 * Decides whether an issued entry must be rendered again, looking first for missing files and only
 * then opening the PDF to find its embedded e-invoice.
 */
#include "qalo-invoice/issue/missing_files.h"

#include <string>

#include "einvoice/pdf_attachment.h"
#include "invoice/invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/issue/batch_resume.h"
#include "qalo-invoice/issue/render_issued.h"

namespace qalo::invoice_tool {

bool files_wanted(const issued_invoice& entry) {
  if (files_missing(entry)) return true;
  const bool einvoice = entry.einvoice.value_or(einvoice_syntax::none) != einvoice_syntax::none;
  // Without an e-invoice or a PDF to embed it in, files that are present suffice.
  if (!einvoice || mode_of(entry) != render_mode::pdf) return false;
  const std::string pdf = renderable(entry).outbox_path(".pdf");
  return !einvoice::read_attachment(pdf, einvoice::attachment_name).error.empty();
}

}  // namespace qalo::invoice_tool
