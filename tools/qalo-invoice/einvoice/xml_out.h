#pragma once
#include <memory>
#include <string>

#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool::einvoice {

// A thin owner of a libxml2 text writer into memory, indented, UTF-8. The
// library escapes every text and attribute value. A failing call is kept
// and reported by finish(); later calls are then ignored.
class xml_out {
 public:
  // The text starts with the XML declaration, or with `declaration` false
  // with nothing before the first element or instruction (an XMP packet
  // starts with its own instruction).
  explicit xml_out(bool declaration = true);
  ~xml_out();
  xml_out(const xml_out&) = delete;
  xml_out& operator=(const xml_out&) = delete;

  // Starts the element `name` (a qualified name, e.g. "ram:ID").
  void open(const char* name);
  // Writes the attribute `name`="value" on the element just started.
  void attribute(const char* name, const std::string& value);
  // Writes `value` as text into the element just started.
  void text(const std::string& value);
  // <name attribute="attribute_value">value</name>.
  void element(const char* name, const char* attribute_name, const std::string& attribute_value,
               const std::string& value);
  // The processing instruction <?target content?>.
  void instruction(const char* target, const std::string& content);
  // Ends the innermost open element.
  void close();
  // <name>value</name>.
  void element(const char* name, const std::string& value);
  // element(), written only when `value` is not empty.
  void optional(const char* name, const std::string& value);

  // Ends the document: its text. Fails with "the XML writer failed".
  result<std::string> finish();

 private:
  void check(int status);
  struct state;
  std::unique_ptr<state> s_;
};

}  // namespace qalo::invoice_tool::einvoice
