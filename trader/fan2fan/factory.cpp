/*
 * Allocates and frees the fan2fan business behind two C entry points; the cast in destroy relies
 * on create having made the object.
 */
#include "fan2fan/factory.h"

#include "fan2fan/business.h"

namespace {
constexpr int accepted_number = 11;
}

qalo::wallet::trader::business_t* qalowallet_business_create(int number) {
  if (number != accepted_number) return nullptr;
  return new qalo::trader::r2r::fan2fan::business_t();
}

void qalowallet_business_destroy(qalo::wallet::trader::business_t* business) {
  delete static_cast<qalo::trader::r2r::fan2fan::business_t*>(business);
}
