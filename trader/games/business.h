#pragma once
#include <istream>
#include <ostream>
#include <string>

#include "../common/export.h"  // relative: also right when installed
#include "qalo/wallet/trader/business.h"
#include "qalo/wallet/trader/protocol_selection.h"
#include "qalo/wallet/wallet/local_api.h"

namespace qalo::trader::r2r::games {

// The games plug-in's business: offers the protocol ("games", "player"),
// makes games protocol objects and passes the plug-in's commands on to the
// protocol class. It keeps no state of its own; `init` sets the base's
// `label` to "games" before the base's `init` runs.
//
// Abstract: `register_factories` stays the wallet's pure operation, so the
// class serves only as the base of one that registers a factory. Exported
// from the plug-in for that purpose; the plug-in has no entry points.
class QALO_PLUGIN_API business_t : public wallet::trader::business_t {
 public:
  using b = wallet::trader::business_t;

  business_t();
  ~business_t() override;

  const char* init(const std::string& home_dir, factories_t& registry) override;
  // home + "/games", not normalised.
  std::string homedir() const override;
  // Never fails; the caller owns the protocol.
  create_result_t create_protocol() override;
  // Writes the line "games player"; does not flush.
  void list_protocols(std::ostream& os) const override;
  // True for ("games", "player") only; the selection stays as it is.
  bool invert(wallet::trader::protocol_selection_t& selection) const override;
  // Appends (protocol::name, "player") at every call; `inverse` makes no
  // difference.
  void published_protocols(protocols_t& protocols, bool inverse) const override;
  void exec_help(const std::string& prefix, std::ostream& os) const override;
  const char* exec(std::istream& is, wallet::wallet::local_api& api) override;
};

}  // namespace qalo::trader::r2r::games
