#pragma once
#include <string>
#include <string_view>

namespace qalo::invoice_tool::einvoice {

// The name under which readers of hybrid invoices look for the CII XML.
inline constexpr const char* attachment_name = "factur-x.xml";

// Embeds `xml` in the PDF at `pdf_path` as the file attachment_name, with
// MIME subtype text/xml, the modification date `mod_date` (PDF date text,
// e.g. "D:20261218163000Z"), and a filespec dictionary whose
// /AFRelationship is /Alternative, listed both in the catalogue's /AF
// array and in its /Names /EmbeddedFiles tree. An attachment of that name
// from an earlier run is replaced, never listed twice. The catalogue's
// /Metadata becomes the hybrid invoice's XMP packet (hybrid_invoice_xmp()
// of attachment_name), replacing any earlier one. The new PDF is
// written to a temporary file beside the old one, flushed to disk and
// renamed over it, so the PDF is either the old one or the new one whole.
// Returns "" or "<pdf_path>: <reason>".
std::string attach_xml(const std::string& pdf_path, std::string_view xml, const std::string& mod_date);

// The current time as PDF date text in UTC, "D:YYYYMMDDHHmmSSZ".
std::string pdf_date_now();

// Whether `content` is a whole PDF ("%PDF-" at the start, "%%EOF" at the
// end, line ends and blanks after it allowed).
bool is_whole_pdf(const std::string& content);

// What read_attachment() finds.
struct attachment {
  std::string content;
  std::string mime_subtype;     // e.g. "text/xml"
  std::string mod_date;         // as stored
  std::string af_relationship;  // e.g. "Alternative", "" when absent
  bool listed_in_af = false;    // the catalogue's /AF array holds its filespec dictionary
  std::string error;            // "" on success, else "<pdf_path>: <reason>"
};

// The embedded file `name` of the PDF at `pdf_path`.
attachment read_attachment(const std::string& pdf_path, const std::string& name);

}  // namespace qalo::invoice_tool::einvoice
