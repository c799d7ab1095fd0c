#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "qalo/gov/io/blob.h"
#include "qalo/gov/io/readable.h"
#include "qalo/gov/io/writable.h"
#include "qalo/wallet/engine/peer.h"
#include "qalo/wallet/export.h"
#include "qalo/wallet/trader/handles.h"
#include "qalo/wallet/trader/protocol_selection.h"

namespace qalo::wallet::wallet {
class local_api;
}

namespace qalo::wallet::trader {

class business_t;

// One side of a trade between two peers, run by the framework. A plug-in's
// protocol overrides what is particular to it and hands the rest to these
// base versions. The order of the virtual operations is the wallet's ABI.
//
// Every base version adds a line to `base_calls()` ("name args"), so that a
// caller can tell what reached the base. The base serialises
// `trade_state_num` (four bytes); `data` shows the trade state as
// "state N: text -> next text" and a newline; `trading_msg` consumes the
// payload and answers null; `push_payload` gives the code's two bytes, low
// byte first; the others answer false, null or nothing.
class QALO_WALLET_API trader_protocol : public gov::io::readable, public gov::io::writable {
 public:
  using factory_id_t = protocol_selection_t;
  using blob_t = gov::io::blob_t;

  explicit trader_protocol(business_t& business);
  ~trader_protocol() override;

  const char* from_blob(gov::io::blob_reader_t& reader) override;
  virtual void list_trades_bit(std::ostream& os) const;
  virtual const char* get_name() const;
  virtual const char* rolestr() const;
  virtual const char* peer_rolestr() const;
  virtual void dump(std::ostream& os) const;
  virtual void help_online(const std::string& indent, std::ostream& os) const;
  virtual void help_onoffline(const std::string& indent, std::ostream& os) const;
  virtual void help_show(const std::string& indent, std::ostream& os) const;
  virtual void data(const std::string& lang, std::ostream& os) const;
  virtual const char* trading_msg(engine::peer_t& peer, std::uint16_t code, blob_t&& payload);
  virtual bool exec_online(engine::peer_t& peer, const std::string& cmd, ch_t& ch);
  virtual bool exec_offline(const std::string& cmd, ch_t& ch);
  virtual bool requires_online(const std::string& cmd) const;
  virtual void on_finish();
  virtual const char* on_attach(trader_t& trader, ch_t& ch);
  virtual bool on_signal(int sig, std::ostream& os);
  virtual std::string datadir(const local_params_t& params) const;
  virtual void on_file_updated(const std::string& path, const std::string& name, ch_t& ch);
  virtual void underride_default_params(local_params_t& params) const;
  virtual blob_t push_payload(std::uint16_t code) const;
  virtual bool AI_chat(const chat_t& chat, engine::peer_t& peer);
  virtual bool on_remote_(kv* item, ch_t& ch);
  virtual void rehome(ch_t& ch);
  virtual void judge(const std::string& lang);
  virtual factory_id_t factory_id() const;
  std::size_t blob_size() const override;
  void to_blob(gov::io::blob_writer_t& writer) const override;

  // The host's command interpreter: takes the rest of `is` as one command
  // line, keeps it in `api.host_commands` and answers `api.answer`.
  static const char* exec(std::istream& is, wallet::local_api& api);
  // Writes the host's commands, one line each, under `prefix`.
  static void exec_help(const std::string& prefix, std::ostream& os);
  static const char* const KO_29100;

  business_t& business() const { return business_; }
  const std::vector<std::string>& base_calls() const { return base_calls_; }

 private:
  void record(std::string call) const;

  business_t& business_;
  mutable std::vector<std::string> base_calls_;

 protected:
  std::uint32_t trade_state_num{0};
  std::string trade_state_text;
  std::string next_state_text;
};

}  // namespace qalo::wallet::trader
