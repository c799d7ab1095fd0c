/*
 * Gives the base behaviour of a trade protocol. Each virtual operation defined here, the
 * destructor aside, first logs its call through record and then gives a neutral or placeholder
 * result. The static exec and exec_help have no object to log on and leave no line. The only state
 * that is serialised is trade_state_num, which to_blob writes and from_blob reads back.
 */
#include "qalo/wallet/trader/trader_protocol.h"

#include <iterator>

#include "qalo/wallet/wallet/local_api.h"

namespace qalo::wallet::trader {

const char* const trader_protocol::KO_29100 = "KO 29100 Message code reserved.";

// Only a reference is kept, so the business must outlive any use of business().
trader_protocol::trader_protocol(business_t& business) : business_(business) {}
trader_protocol::~trader_protocol() = default;

// The list is mutable so that const operations such as get_name can log too. Lines stay in call
// order, and repeats are kept.
void trader_protocol::record(std::string call) const { base_calls_.push_back(std::move(call)); }

const char* trader_protocol::from_blob(gov::io::blob_reader_t& reader) {
  // Logged before the read, so a blob that is too short still leaves a line; the reader's error
  // goes back unchanged.
  record("from_blob");
  return reader.read(trade_state_num);
}

void trader_protocol::list_trades_bit(std::ostream& os) const {
  record("list_trades_bit");
  os << "? ? ";
}

const char* trader_protocol::get_name() const {
  record("get_name");
  return "?";
}

const char* trader_protocol::rolestr() const {
  record("rolestr");
  return "?";
}

const char* trader_protocol::peer_rolestr() const {
  record("peer_rolestr");
  return "?";
}

void trader_protocol::dump(std::ostream& os) const {
  record("dump");
  os << "? ?";
}

void trader_protocol::help_online(const std::string& indent, std::ostream& os) const {
  // An empty indent leaves "help_online " with its trailing space, which matters to a test that
  // compares the line exactly.
  record("help_online " + indent);
  os << indent << "online\n";
}

void trader_protocol::help_onoffline(const std::string& indent, std::ostream& os) const {
  record("help_onoffline " + indent);
  os << indent << "onoffline\n";
}

void trader_protocol::help_show(const std::string& indent, std::ostream& os) const {
  record("help_show " + indent);
  os << indent << "show\n";
}

void trader_protocol::data(const std::string& lang, std::ostream& os) const {
  record("data " + lang);
  // A new protocol has number 0 and two empty texts, so it prints "state 0:  -> ".
  os << "state " << trade_state_num << ": " << trade_state_text << " -> " << next_state_text << '\n';
}

const char* trader_protocol::trading_msg(engine::peer_t&, std::uint16_t code, blob_t&& payload) {
  // The size has to be read before the clear below. Code 7 with three bytes logs "trading_msg 7
  // 3".
  record("trading_msg " + std::to_string(code) + " " + std::to_string(payload.size()));
  // Binding to an rvalue reference moves nothing by itself; without this the caller's vector would
  // keep its bytes.
  payload.clear();  // the base takes the payload
  return nullptr;
}

bool trader_protocol::exec_online(engine::peer_t&, const std::string& cmd, ch_t&) {
  record("exec_online " + cmd);
  return false;
}

bool trader_protocol::exec_offline(const std::string& cmd, ch_t&) {
  record("exec_offline " + cmd);
  return false;
}

bool trader_protocol::requires_online(const std::string& cmd) const {
  record("requires_online " + cmd);
  return false;
}

void trader_protocol::on_finish() { record("on_finish"); }

const char* trader_protocol::on_attach(trader_t&, ch_t&) {
  record("on_attach");
  return nullptr;
}

bool trader_protocol::on_signal(int sig, std::ostream&) {
  record("on_signal " + std::to_string(sig));
  return false;
}

std::string trader_protocol::datadir(const local_params_t& params) const {
  record("datadir");
  return params.home;
}

void trader_protocol::on_file_updated(const std::string& path, const std::string& name, ch_t&) {
  record("on_file_updated " + path + " " + name);
}

void trader_protocol::underride_default_params(local_params_t&) const { record("underride_default_params"); }

trader_protocol::blob_t trader_protocol::push_payload(std::uint16_t code) const {
  record("push_payload " + std::to_string(code));
  // 0x1234 gives 0x34, then 0x12. The mask and the shift both yield int, hence the casts inside
  // the braces.
  return {static_cast<std::uint8_t>(code & 0xff), static_cast<std::uint8_t>(code >> 8)};
}

bool trader_protocol::AI_chat(const chat_t&, engine::peer_t&) {
  record("AI_chat");
  return false;
}

bool trader_protocol::on_remote_(kv*, ch_t&) {
  record("on_remote_");
  return false;
}

void trader_protocol::rehome(ch_t&) { record("rehome"); }

void trader_protocol::judge(const std::string& lang) { record("judge " + lang); }

trader_protocol::factory_id_t trader_protocol::factory_id() const {
  record("factory_id");
  // Protocols that leave this to the base all share the one key "?:?".
  return {"?", "?"};
}

std::size_t trader_protocol::blob_size() const {
  record("blob_size");
  // Must equal what to_blob writes, here one 32-bit number. An override that writes more has to
  // count its extra bytes as well.
  return 4;
}

void trader_protocol::to_blob(gov::io::blob_writer_t& writer) const {
  record("to_blob");
  writer.write(trade_state_num);
}

const char* trader_protocol::exec(std::istream& is, wallet::local_api& api) {
  // Stream buffer iterators skip no whitespace, so spaces and newlines are kept up to the end of
  // the stream. A stream already at its end adds an empty command.
  api.host_commands.emplace_back(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>());
  return api.answer;
}

void trader_protocol::exec_help(const std::string& prefix, std::ostream& os) { os << prefix << "show\n"; }

}  // namespace qalo::wallet::trader
