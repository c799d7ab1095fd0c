// from_stream on arbitrary text, then to_stream of whatever it read. When the
// read succeeded with four non-empty strings (the only records the text form
// carries), the written form must read back into a record that writes the
// very same text: the form is stable after one pass.
#include "invoice/invoice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

std::string written(const qalo::bz::invoice& record) {
  std::ostringstream out;
  record.to_stream(out);
  return out.str();
}

bool carried_by_text_form(const qalo::bz::invoice& r) {
  return !r.issue_date.empty() && !r.due_date.empty() && !r.client_ref.empty() && !r.concept.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  qalo::bz::invoice record;
  const std::string outcome = record.from_stream(in);
  if (!outcome.empty() && outcome != "unable to parse") std::abort();
  const std::string first = written(record);
  if (!outcome.empty() || !carried_by_text_form(record)) return 0;

  std::istringstream again(first);
  qalo::bz::invoice copy;
  if (!copy.from_stream(again).empty()) std::abort();
  if (written(copy) != first) std::abort();
  return 0;
}
