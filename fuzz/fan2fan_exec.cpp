// The fan2fan commands on arbitrary command lines, called both as the
// protocol class's static and through the business the entry point makes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "exec_oracle.h"
#include "fan2fan/factory.h"
#include "fan2fan/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using qalo::wallet::wallet::local_api;
  qalo::fuzz::check_exec(data, size, [](std::istream& is, local_api& api) {
    return qalo::trader::r2r::fan2fan::protocol::exec(is, api);
  });

  qalo::wallet::trader::business_t* business = qalowallet_business_create(11);
  if (!business) std::abort();
  qalo::fuzz::check_exec(data, size, [business](std::istream& is, local_api& api) { return business->exec(is, api); });
  qalowallet_business_destroy(business);
  return 0;
}
