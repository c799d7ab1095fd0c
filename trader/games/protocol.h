#pragma once
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "../common/export.h"  // relative: also right when installed
#include "qalo/wallet/trader/trader_protocol.h"
#include "qalo/wallet/wallet/local_api.h"

namespace qalo::trader::r2r::games {

class business_t;

// One side of a games trade. It answers its identity ("games", both roles
// "player"), refuses message codes from 300 on (KO_29100) and leaves lower
// ones to the base; every other operation, `judge` included, is the base's.
// It adds nothing to the base's serialised form. The commands "info" and
// "basic" are static and need no object. Exported from the plug-in.
//
// Refers to the business it was made with and must be destroyed before it.
class QALO_PLUGIN_API protocol : public wallet::trader::trader_protocol {
 public:
  using b = wallet::trader::trader_protocol;

  static const char* const name;  // "games", the protocol name
  static const char* const role;  // "player", the role of both peers

  explicit protocol(business_t& business);
  ~protocol() override;

  const char* from_blob(gov::io::blob_reader_t& reader) override;
  // Writes "games player " (ending in a blank), no newline.
  void list_trades_bit(std::ostream& os) const override;
  const char* get_name() const override;
  const char* rolestr() const override;
  const char* peer_rolestr() const override;
  // Writes "games player", no newline.
  void dump(std::ostream& os) const override;
  void help_online(const std::string& indent, std::ostream& os) const override;
  void help_onoffline(const std::string& indent, std::ostream& os) const override;
  void help_show(const std::string& indent, std::ostream& os) const override;
  // Codes from 300 on get KO_29100 and the payload is left alone.
  const char* trading_msg(wallet::engine::peer_t& peer, std::uint16_t code, blob_t&& payload) override;
  bool exec_online(wallet::engine::peer_t& peer, const std::string& cmd, wallet::trader::ch_t& ch) override;
  bool exec_offline(const std::string& cmd, wallet::trader::ch_t& ch) override;
  bool requires_online(const std::string& cmd) const override;
  // Codes from 300 on give an empty payload.
  blob_t push_payload(std::uint16_t code) const override;
  factory_id_t factory_id() const override;
  std::size_t blob_size() const override;
  void to_blob(gov::io::blob_writer_t& writer) const override;

  // Runs the command word at the front of `is`: "info", or "basic" and a
  // command of the wallet's; any other word is "KO 10918 Invalid command".
  static const char* exec(std::istream& is, wallet::wallet::local_api& api);
  // Writes the help lines of exec under `prefix`.
  static void exec_help(const std::string& prefix, std::ostream& os);

  std::uint32_t trade_state_() const;

  // Zero from construction; kept for the object layout the wallet was built
  // with, and read by no operation.
  std::uint32_t reserved_1{0};
  std::uint32_t reserved_2{0};
  std::uint32_t reserved_3{0};
  std::uint32_t reserved_4{0};
  std::uint32_t reserved_5{0};
  std::uint32_t reserved_6{0};
};

}  // namespace qalo::trader::r2r::games
