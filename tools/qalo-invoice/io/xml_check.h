#pragma once
#include <string>

// Whether a text is well-formed XML, as libxml2 finds it: the check of a
// template, of a page's SVG and of an issued e-invoice.
namespace qalo::invoice_tool {

// Whether `text` is well-formed XML; the parser's first complaint otherwise
// ("line L: MESSAGE"), or "" when it is.
std::string xml_problem(const std::string& text);

// Readies the XML parser once for xml_problem() from several threads at
// once; called before they start.
void prepare_xml_threads();

}  // namespace qalo::invoice_tool
