// Loads a trader plug-in the way the wallet does and drives it only through
// the wallet's base classes, printing what it sees, one line per step.
// Usage: trader_host PLUGIN_FILE HOME
// Exits 1 when the plug-in cannot be loaded, created or released.
#include <dlfcn.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "qalo/wallet/trader/bootstrap.h"
#include "qalo/wallet/trader/business.h"
#include "qalo/wallet/trader/plugin.h"
#include "qalo/wallet/trader/trader_protocol.h"
#include "qalo/wallet/wallet/local_api.h"

namespace {

using namespace qalo::wallet::trader;
using qalo::wallet::wallet::local_api;

// The plug-in interface reports success as a null error, which must not be streamed as a C string.
const char* answer_text(const char* error) { return error == nullptr ? "ok" : error; }

void show_protocol(const char* how, const trader_protocol& protocol) {
  // Both texts are collected first and printed in brackets, which makes a trailing blank visible:
  // fan2fan gives dump [fan2fan fan] but trades [fan2fan fan ].
  std::ostringstream dump, bit;
  protocol.dump(dump);
  protocol.list_trades_bit(bit);
  std::cout << how << ": " << protocol.get_name() << ", role " << protocol.rolestr() << ", peer "
            << protocol.peer_rolestr() << ", factory " << protocol.factory_id() << ", dump [" << dump.str()
            << "], trades [" << bit.str() << "]\n";
}

void run_command(business_t& business, const std::string& line) {
  // A fresh api for each command, so the texts and host commands printed below belong to this line
  // alone.
  local_api api;
  std::istringstream is(line);
  std::cout << "exec \"" << line << "\": " << answer_text(business.exec(is, api)) << "\n";
  for (const auto& text : api.ok_texts) std::cout << "  push_OK \"" << text << "\"\n";
  for (const auto& command : api.host_commands) std::cout << "  host command \"" << command << "\"\n";
}

// Drives one business through its base class. The protocols die before the
// business, as the wallet's rule says.
void drive(business_t& business, business_t::factories_t& registry, const std::string& home) {
  std::cout << "init: " << answer_text(business.init(home, registry)) << "\n";
  business.register_factories(registry);
  for (const auto& entry : registry) std::cout << "registered: " << entry.first << "\n";
  // A second registration is refused with a line on standard error.
  std::cout << "register again:" << std::endl;
  // The std::endl above flushes standard output, so the heading comes out before the refusal when
  // both streams go to the same place.
  business.register_factories(registry);
  std::cout << "registry entries: " << registry.size() << "\n";

  bootstrap::protocols_t published;
  business.published_protocols(published, false);
  // Taken by reference because `invert` may change the selection it is given.
  for (auto& selection : published) {
    const bool inverted = business.invert(selection);
    std::cout << "published: " << selection << ", invert " << (inverted ? "true" : "false") << " -> " << selection
              << "\n";
  }
  std::ostringstream listed;
  business.list_protocols(listed);
  std::cout << "list_protocols: " << listed.str();
  std::cout << "homedir: " << business.homedir() << "\n";

  auto [error, made] = business.create_protocol();
  // Owned at once, so the protocol is freed on every way out of this function, before main
  // destroys the business.
  std::unique_ptr<trader_protocol> created(made);
  std::cout << "create_protocol: " << answer_text(error) << "\n";
  std::unique_ptr<trader_protocol> from_factory;
  // begin() of an empty registry has no entry to follow. When this is skipped, from_factory stays
  // null and its line is left out below.
  if (!registry.empty()) {
    auto [factory_error, factory_made] = registry.begin()->second->create();
    from_factory.reset(factory_made);
    std::cout << "factory create: " << answer_text(factory_error) << "\n";
  }
  if (created) show_protocol("created", *created);
  if (from_factory) show_protocol("from factory", *from_factory);

  std::ostringstream help;
  business.exec_help("  ", help);
  std::cout << "exec_help:\n" << help.str();
  run_command(business, "info");
  run_command(business, "basic show all");
  run_command(business, "list");

  if (created) {
    // The same object is judged twice. With fan2fan the first call sets state 1 in Spanish, and
    // the second finds that state already set and keeps those texts; a new protocol would be
    // needed to see the English ones.
    for (const char* lang : {"es", "en"}) {
      created->judge(lang);
      std::cout << "judge " << lang << ": ";
      created->data(lang, std::cout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: trader_host PLUGIN_FILE HOME" << std::endl;
    // 2 marks a wrong call of the program, apart from the 1 for a plug-in that fails.
    return 2;
  }
  // RTLD_NOW resolves the plug-in's functions while loading, so a missing one fails here and not
  // in the middle of a step. RTLD_LOCAL keeps its symbols from serving libraries loaded later;
  // dlsym on this handle still finds them.
  void* plugin = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    std::cerr << "dlopen: " << ::dlerror() << std::endl;
    return 1;
  }
  // dlsym returns an untyped pointer and checks only the name, so the cast is right only while the
  // plug-in's signatures match these types.
  auto create = reinterpret_cast<business_create_t>(::dlsym(plugin, business_create_name));
  auto destroy = reinterpret_cast<business_destroy_t>(::dlsym(plugin, business_destroy_name));
  if (create == nullptr || destroy == nullptr) {
    std::cerr << "dlsym: the plug-in lacks its entry points" << std::endl;
    ::dlclose(plugin);
    return 1;
  }
  std::cout << "loaded: " << business_create_name << ", " << business_destroy_name << "\n";
  // The numbers on either side of 11 should be refused. The null that comes back goes to destroy,
  // which has to accept it.
  for (const int number : {10, 12}) {
    business_t* refused = create(number);
    std::cout << "create " << number << ": " << (refused == nullptr ? "null" : "a business") << "\n";
    destroy(refused);
  }
  business_t* business = create(11);
  std::cout << "create 11: " << (business == nullptr ? "null" : "a business") << "\n";
  if (business == nullptr) {
    ::dlclose(plugin);
    return 1;
  }
  {
    // The registry's factories are the plug-in's code: gone before it is.
    business_t::factories_t registry;
    // The protocols made in here are gone when it returns, which is why the business can be
    // destroyed on the next line.
    drive(*business, registry, argv[2]);
    destroy(business);
    std::cout << "destroyed\n";
  }
  // Comes last because destructors and virtual functions of plug-in objects live in the loaded
  // file; with the block above closed, none of those objects remain.
  const int closed = ::dlclose(plugin);
  std::cout << "dlclose: " << (closed == 0 ? "ok" : "failed") << std::endl;
  return closed == 0 ? 0 : 1;
}
