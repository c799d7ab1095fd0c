#include "qalo-invoice/ledger.h"

#include <limits>
#include <locale>
#include <sstream>

namespace qalo::invoice_tool {

std::string ledger_path(const std::string& home) { return home + "/invoice/ledger"; }

std::string ledger_line(const qalo::bz::invoice& record) {
  std::ostringstream out;
  // The ledger must read back the same whatever locale a caller set.
  out.imbue(std::locale::classic());
  out.precision(std::numeric_limits<double>::max_digits10);
  record.to_stream(out);
  out << '\n';
  return out.str();
}

void read_ledger(std::istream& input,
                 const std::function<void(std::size_t line, const qalo::bz::invoice& record)>& on_record,
                 const std::function<void(std::size_t line, const std::string& reason)>& on_damaged) {
  std::string text;
  for (std::size_t line = 1; std::getline(input, text); ++line) {
    std::istringstream fields(text);
    fields.imbue(std::locale::classic());
    qalo::bz::invoice record;
    std::string reason = record.from_stream(fields);
    std::string rest;
    if (reason.empty() && fields >> rest) reason = "unexpected text after the record";
    if (reason.empty()) {
      on_record(line, record);
    } else {
      on_damaged(line, reason);
    }
  }
}

}  // namespace qalo::invoice_tool
