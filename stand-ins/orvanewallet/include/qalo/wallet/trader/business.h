#pragma once
#include <istream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "qalo/gov/io/factory.h"
#include "qalo/wallet/export.h"
#include "qalo/wallet/trader/bootstrap.h"
#include "qalo/wallet/trader/protocol_selection.h"
#include "qalo/wallet/trader/trader_protocol.h"

namespace qalo::wallet::wallet {
class local_api;
}

namespace qalo::wallet::trader {

// A plug-in's business: what the trader framework asks of a trade protocol
// offered by a plug-in. The order of the virtual operations is the wallet's
// ABI; a plug-in built against another order calls the wrong function.
//
// The base `init` keeps a record of every call (the label it found, the
// argument, the registry) and takes its argument as `home`; it answers an
// error text for an empty argument and leaves `home` as it was then.
class QALO_WALLET_API business_t {
 public:
  using factories_t = gov::io::factories_t<trader_protocol>;
  using protocols_t = bootstrap::protocols_t;
  using create_result_t = std::pair<const char*, trader_protocol*>;

  struct init_call_t {
    std::string label;
    std::string home;
    const factories_t* registry;
  };

  business_t();
  business_t(const business_t&) = delete;
  business_t& operator=(const business_t&) = delete;
  virtual ~business_t();

  virtual void register_factories(factories_t& registry) = 0;
  // Returns nullptr on success, otherwise a fixed error text.
  virtual const char* init(const std::string& home, factories_t& registry);
  virtual std::string homedir() const = 0;
  virtual create_result_t create_protocol() = 0;
  virtual void list_protocols(std::ostream& os) const = 0;
  virtual bool invert(protocol_selection_t& selection) const = 0;
  virtual void published_protocols(protocols_t& protocols, bool inverse) const = 0;
  virtual void exec_help(const std::string& prefix, std::ostream& os) const = 0;
  virtual const char* exec(std::istream& is, wallet::local_api& api) = 0;

  const std::vector<init_call_t>& init_calls() const { return init_calls_; }

 protected:
  std::string label;
  std::string home;

 private:
  std::vector<init_call_t> init_calls_;
};

}  // namespace qalo::wallet::trader
