// The games commands on arbitrary command lines, called both as the protocol
// class's static and through a business built on the plug-in's class.
#include <cstddef>
#include <cstdint>

#include "exec_oracle.h"
#include "games/business.h"
#include "games/protocol.h"

namespace {

// The plug-in's business is abstract; the wallet supplies the registration.
class host_business final : public qalo::trader::r2r::games::business_t {
 public:
  void register_factories(factories_t&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using qalo::wallet::wallet::local_api;
  qalo::fuzz::check_exec(data, size, [](std::istream& is, local_api& api) {
    return qalo::trader::r2r::games::protocol::exec(is, api);
  });

  host_business business;
  qalo::fuzz::check_exec(data, size, [&business](std::istream& is, local_api& api) { return business.exec(is, api); });
  return 0;
}
