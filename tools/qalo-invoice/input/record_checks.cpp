/*
 * Lists which required values of an invoice record are unusable, texts first and then amounts,
 * each as "invalid" and the field's name. An empty result means that none of these checks failed.
 */
#include "qalo-invoice/input/record_checks.h"

#include <cmath>
#include <utility>

namespace qalo::invoice_tool {

std::vector<std::string> close_problems(const qalo::bz::invoice& record) {
  std::vector<std::string> problems;
  // Holds pointers into `record`, so no text is copied. Only emptiness is tested; a date's form is
  // not.
  const std::pair<const char*, const std::string*> texts[] = {{"issue_date", &record.issue_date},
                                                              {"due_date", &record.due_date},
                                                              {"client_ref", &record.client_ref},
                                                              {"concept", &record.concept}};
  for (const auto& [name, text] : texts) {
    if (text->empty()) problems.push_back(std::string("invalid ") + name);
  }
  const std::pair<const char*, double> amounts[] = {{"subtotal", record.subtotal}, {"total_vat", record.total_vat}};
  for (const auto& [name, amount] : amounts) {
    // NaN compares unequal to 0, so it takes isfinite() to catch it, along with the infinities.
    // Negative amounts pass.
    if (amount == 0 || !std::isfinite(amount)) problems.push_back(std::string("invalid ") + name);
  }
  return problems;
}

}  // namespace qalo::invoice_tool
