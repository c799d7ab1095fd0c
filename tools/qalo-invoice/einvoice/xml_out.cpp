/*
 * Builds an XML document in memory through libxml2's streaming writer and hands it back as a
 * string. Output appears in call order, so attributes must follow open() before any text or child
 * element. The first failing call sets a shared flag that turns later writes into no-ops, which
 * lets callers check for errors once, at finish().
 */
#include "einvoice/xml_out.h"

#include <libxml/xmlwriter.h>

namespace qalo::invoice_tool::einvoice {
namespace {

const xmlChar* x(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

}  // namespace

struct xml_out::state {
  xmlBufferPtr buffer = nullptr;
  xmlTextWriterPtr writer = nullptr;
  bool failed = false;
};

xml_out::xml_out(bool declaration) : s_(std::make_unique<state>()) {
  s_->buffer = xmlBufferCreate();
  if (s_->buffer) s_->writer = xmlNewTextWriterMemory(s_->buffer, 0);
  // Also catches a failed buffer allocation, since the writer then stays null.
  if (!s_->writer) {
    s_->failed = true;
    return;
  }
  check(xmlTextWriterSetIndent(s_->writer, 1));
  check(xmlTextWriterSetIndentString(s_->writer, x("  ")));
  if (declaration) check(xmlTextWriterStartDocument(s_->writer, nullptr, "UTF-8", nullptr));
}

xml_out::~xml_out() {
  // The writer goes first because freeing it flushes into the buffer, which must still exist.
  if (s_->writer) xmlFreeTextWriter(s_->writer);
  if (s_->buffer) xmlBufferFree(s_->buffer);
}

void xml_out::check(int status) {
  // libxml2 returns a byte count or -1, so 0 is a success.
  if (status < 0) s_->failed = true;
}

void xml_out::open(const char* name) {
  if (!s_->failed) check(xmlTextWriterStartElement(s_->writer, x(name)));
}

void xml_out::attribute(const char* name, const std::string& value) {
  if (!s_->failed) check(xmlTextWriterWriteAttribute(s_->writer, x(name), x(value.c_str())));
}

void xml_out::text(const std::string& value) {
  if (!s_->failed) check(xmlTextWriterWriteString(s_->writer, x(value.c_str())));
}

void xml_out::element(const char* name, const char* attribute_name, const std::string& attribute_value,
                      const std::string& value) {
  open(name);
  attribute(attribute_name, attribute_value);
  text(value);
  close();
}

void xml_out::instruction(const char* target, const std::string& content) {
  if (!s_->failed) check(xmlTextWriterWritePI(s_->writer, x(target), x(content.c_str())));
}

void xml_out::close() {
  if (!s_->failed) check(xmlTextWriterEndElement(s_->writer));
}

void xml_out::element(const char* name, const std::string& value) {
  if (!s_->failed) check(xmlTextWriterWriteElement(s_->writer, x(name), x(value.c_str())));
}

void xml_out::optional(const char* name, const std::string& value) {
  // An empty value leaves the element out, whereas element() would write an empty one.
  if (!value.empty()) element(name, value);
}

result<std::string> xml_out::finish() {
  // Ending the document also closes elements that are still open.
  if (!s_->failed) check(xmlTextWriterEndDocument(s_->writer));
  if (s_->failed) return failed{"the XML writer failed"};
  // Freeing the writer flushes it into the buffer.
  xmlFreeTextWriter(s_->writer);
  // Cleared so the destructor does not free the writer twice.
  s_->writer = nullptr;
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(s_->buffer)),
                     static_cast<std::size_t>(xmlBufferLength(s_->buffer)));
}

}  // namespace qalo::invoice_tool::einvoice
