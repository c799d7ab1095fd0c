#include "qalo-invoice/io/xml_check.h"

#include <libxml/parser.h>

namespace qalo::invoice_tool {
namespace {

// One parser per thread, kept for every document that thread checks. A
// new parser makes a dictionary of names, and libxml2 takes one global lock
// to make, share and free every dictionary; with a tree built besides,
// most of a check's time went to that lock and to allocating the tree's
// nodes. This one builds no tree: the callbacks that make elements, text
// and references are cleared, while those of the document and its internal
// subset stay, so that entities declared there are still known. Whether a
// document is well-formed is the parser's own finding either way, and so
// are its messages.
class xml_checker {
 public:
  xml_checker() : context_(xmlNewParserCtxt()) {
    if (context_ == nullptr) return;
    xmlSAXHandler* sax = context_->sax;
    sax->startElementNs = nullptr;
    sax->endElementNs = nullptr;
    sax->startElement = nullptr;
    sax->endElement = nullptr;
    sax->characters = nullptr;
    sax->ignorableWhitespace = nullptr;
    sax->cdataBlock = nullptr;
    sax->comment = nullptr;
    sax->processingInstruction = nullptr;
    sax->reference = nullptr;
  }
  ~xml_checker() {
    if (context_ != nullptr) xmlFreeParserCtxt(context_);
  }
  xml_checker(const xml_checker&) = delete;
  xml_checker& operator=(const xml_checker&) = delete;

  std::string problem(const std::string& text) {
    if (context_ == nullptr) return "out of memory";
    xmlCtxtResetLastError(context_);
    // No dictionary for the document, so that freeing it takes no lock.
    xmlDocPtr doc = xmlCtxtReadMemory(context_, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NODICT);
    std::string problem;
    if (doc == nullptr) {
      const xmlError* error = xmlCtxtGetLastError(context_);
      problem = "not well-formed XML";
      if (error != nullptr && error->message != nullptr) {
        std::string message = error->message;
        while (!message.empty() && message.back() == '\n') message.pop_back();
        problem += " (line " + std::to_string(error->line) + ": " + message + ")";
      }
    }
    xmlFreeDoc(doc);
    return problem;
  }

 private:
  xmlParserCtxtPtr context_;
};

}  // namespace

std::string xml_problem(const std::string& text) {
  thread_local xml_checker checker;
  return checker.problem(text);
}

void prepare_xml_threads() { xmlInitParser(); }

}  // namespace qalo::invoice_tool
