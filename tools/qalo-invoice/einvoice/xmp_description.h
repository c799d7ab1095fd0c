#pragma once
#include <string>

#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool::einvoice {

// The XMP packet that readers of hybrid invoices look for in a PDF's
// catalogue /Metadata: the extension schema description of the fx
// namespace (urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#) and its
// properties DocumentType, DocumentFileName, Version and ConformanceLevel,
// and their values: INVOICE, `file_name` (the attached XML's), 1.0 and
// EN 16931. It claims no PDF/A conformance (no pdfaid), as the PDF is not
// PDF/A. UTF-8, written by libxml2; fails with the writer's reason.
result<std::string> hybrid_invoice_xmp(const std::string& file_name);

}  // namespace qalo::invoice_tool::einvoice
