#pragma once
#include <istream>
#include <ostream>
#include <string>

#include "qalo/wallet/trader/business.h"
#include "qalo/wallet/trader/protocol_selection.h"
#include "qalo/wallet/wallet/local_api.h"

namespace qalo::trader::r2r::fan2fan {

// The fan2fan plug-in's business: offers the protocol ("fan2fan", "fan"),
// makes its protocol objects and registers a factory for them, and passes
// the plug-in's commands on to the protocol class. It keeps no state of its
// own; `init` sets the base's `label` to "bank" before the base's `init`
// runs, and `homedir` reads the base's `home` at each call.
//
// Created and destroyed only through the plug-in's entry points. The
// factory it registers points at it and must not be used after it is gone;
// its protocols are destroyed before it.
class business_t final : public wallet::trader::business_t {
 public:
  using b = wallet::trader::business_t;

  business_t();
  ~business_t() override;

  // Registers the fan2fan factory under protocol_factory_id(). A key already
  // present keeps its factory; one line on standard error tells so.
  void register_factories(factories_t& registry) override;
  const char* init(const std::string& home_dir, factories_t& registry) override;
  // home + "/fan2fan", not normalised.
  std::string homedir() const override;
  // Never fails; the caller owns the protocol.
  create_result_t create_protocol() override;
  // Writes the line "fan2fan fan"; does not flush.
  void list_protocols(std::ostream& os) const override;
  // True for ("fan2fan", "fan") only; both peers play one role, so the
  // selection is its own inverse and stays as it is.
  bool invert(wallet::trader::protocol_selection_t& selection) const override;
  // Appends ("fan2fan", "fan") at every call; `inverse` makes no difference.
  void published_protocols(protocols_t& protocols, bool inverse) const override;
  void exec_help(const std::string& prefix, std::ostream& os) const override;
  const char* exec(std::istream& is, wallet::wallet::local_api& api) override;

  wallet::trader::protocol_selection_t protocol_factory_id() const;
};

}  // namespace qalo::trader::r2r::fan2fan
