// from_stream on arbitrary text, then to_stream of whatever it read. A read
// that succeeds has four non-empty strings: every Base58 word decodes to a
// non-empty string, and a word holding any other byte (which the codec reads
// as "") must be refused. The written form must then read back into a record
// that writes the very same text: the form is stable after one pass.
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
  if (!outcome.empty()) return 0;
  if (!carried_by_text_form(record)) std::abort();

  std::istringstream again(first);
  qalo::bz::invoice copy;
  if (!copy.from_stream(again).empty()) std::abort();
  if (written(copy) != first) std::abort();
  return 0;
}
