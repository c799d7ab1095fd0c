// from_stream on arbitrary text, then to_stream of whatever it read. A read
// that succeeds has four non-empty strings: every Base58 word decodes to a
// non-empty string, and a word holding any other byte (which the codec reads
// as "") must be refused. The written form must then read back into a record
// that writes the very same text: the form is stable after one pass.
//
// The oracle: from_stream must read what the stream's own operator>> chain
// reads from the same text, field for field and bit for bit, leave the same
// state bits and the same characters unread; and whatever it read must be
// written as operator<< writes it.
#include "invoice/invoice.h"
#include "qalo/gov/crypto/b58.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>

namespace {

namespace b58 = qalo::gov::crypto::b58;

qalo::bz::invoice before_reading() {
  qalo::bz::invoice r;
  r.id = 99;
  r.issue_date = "2";
  r.due_date = "3";
  r.client_ref = "4";
  r.concept = "5";
  r.subtotal = -7.25;
  r.total_vat = 3.5;
  r.closed = true;
  return r;
}

std::string rest_of(std::istringstream& is) {
  is.clear();
  return std::string(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>());
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void check_against_operators(const std::string& text) {
  std::istringstream fast(text);
  qalo::bz::invoice got = before_reading();
  const bool got_ok = got.from_stream(fast).empty();
  const std::ios::iostate got_state = fast.rdstate();

  std::istringstream slow(text);
  qalo::bz::invoice want = before_reading();
  slow >> want.id >> want.issue_date >> want.due_date >> want.client_ref >> want.concept >> want.subtotal >>
      want.total_vat >> want.closed;
  const std::string alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
  bool words = true;
  for (std::string* w : {&want.issue_date, &want.due_date, &want.client_ref, &want.concept}) {
    words = words && w->find_first_not_of(alphabet) == std::string::npos;
    *w = b58::decode_string(*w);
  }
  const bool want_ok = !slow.fail() && words;

  if (got_ok != want_ok || got_state != slow.rdstate() || got.id != want.id || got.closed != want.closed ||
      !same_bits(got.subtotal, want.subtotal) || !same_bits(got.total_vat, want.total_vat) ||
      got.issue_date != want.issue_date || got.due_date != want.due_date || got.client_ref != want.client_ref ||
      got.concept != want.concept || rest_of(fast) != rest_of(slow))
    std::abort();
}

std::string written_by_operators(const qalo::bz::invoice& r) {
  std::ostringstream out;
  out << r.id << ' ';
  for (const std::string* t : {&r.issue_date, &r.due_date, &r.client_ref, &r.concept}) out << b58::encode(*t) << ' ';
  out << r.subtotal << ' ' << r.total_vat << ' ' << r.closed << ' ';
  return out.str();
}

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
  const std::string text(reinterpret_cast<const char*>(data), size);
  check_against_operators(text);
  std::istringstream in(text);
  qalo::bz::invoice record;
  const std::string outcome = record.from_stream(in);
  if (!outcome.empty() && outcome != "unable to parse") std::abort();
  const std::string first = written(record);
  if (first != written_by_operators(record)) std::abort();
  if (!outcome.empty()) return 0;
  if (!carried_by_text_form(record)) std::abort();

  std::istringstream again(first);
  qalo::bz::invoice copy;
  if (!copy.from_stream(again).empty()) std::abort();
  if (written(copy) != first) std::abort();
  return 0;
}
