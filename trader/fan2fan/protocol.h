#pragma once
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "qalo/wallet/trader/trader_protocol.h"
#include "qalo/wallet/wallet/local_api.h"

namespace qalo::trader::r2r::fan2fan {

class business_t;

// One side of a fan2fan trade, a chat between two fans. It answers its
// identity ("fan2fan", both roles "fan"), refuses message codes from 300 on
// (KO_29100) and leaves lower ones to the base, and in `judge` sets the
// state texts, in English or Spanish, for its one state (1); every other
// operation is the base's. It adds nothing to the base's serialised form.
// The commands "info" and "basic" are static and need no object.
//
// Refers to the business it was made with and must be destroyed before it.
class protocol : public wallet::trader::trader_protocol {
 public:
  using b = wallet::trader::trader_protocol;

  explicit protocol(business_t& business);
  ~protocol() override;

  const char* from_blob(gov::io::blob_reader_t& reader) override;
  // Writes "fan2fan fan " (ending in a blank), no newline.
  void list_trades_bit(std::ostream& os) const override;
  const char* get_name() const override;
  const char* rolestr() const override;
  const char* peer_rolestr() const override;
  // Writes "fan2fan fan", no newline.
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
  // Sets trade_state_num, trade_state_text and next_state_text for state
  // trade_state_(): from the Spanish table for "es", the English one for
  // any other code. Changes nothing when trade_state_num already holds it.
  void judge(const std::string& lang) override;
  factory_id_t factory_id() const override;
  std::size_t blob_size() const override;
  void to_blob(gov::io::blob_writer_t& writer) const override;

  // Runs the command word at the front of `is`: "info", or "basic" and a
  // command of the wallet's; any other word is "KO 10918 Invalid command".
  static const char* exec(std::istream& is, wallet::wallet::local_api& api);
  // Writes the help lines of exec under `prefix`.
  static void exec_help(const std::string& prefix, std::ostream& os);

  std::uint32_t trade_state_() const;
};

}  // namespace qalo::trader::r2r::fan2fan
