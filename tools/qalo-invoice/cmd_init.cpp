#include "invoice/invoice.h"
#include "qalo-invoice/command_line.h"
#include "qalo-invoice/commands.h"
#include "qalo-invoice/default_template.h"
#include "qalo-invoice/environment.h"
#include "qalo-invoice/exit_status.h"
#include "qalo-invoice/files.h"
#include "qalo-invoice/home_lock.h"
#include "qalo-invoice/issuing.h"
#include "qalo-invoice/messages.h"

namespace qalo::invoice_tool {

int run_init(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  parsed_options options;
  if (auto status = parse_command_line("init", args, {}, out, err, options)) return *status;
  if (options.positional.size() > 1) return usage_error(err, "init", {"more than one HOME given"});
  std::string home = options.positional.empty() ? home_from_environment() : options.positional.front();
  if (home.empty()) return usage_error(err, "init", {"missing HOME (or QALO_INVOICE_HOME)"});

  std::string directory = home + "/invoice";
  std::string failure = make_directories(directory);
  if (!failure.empty()) {
    report(err, failure);
    return exit_failed;
  }
  // Another run may be issuing from this home: its files are made or kept
  // only while no one else writes there.
  home_lock lock(home, err);
  if (!lock.ok()) {
    report(err, lock.error());
    return exit_failed;
  }
  // The counter holds plain digits without a line end, as the library
  // itself writes it.
  const std::pair<const char*, std::string_view> files[] = {
      {"/lastiid", "0"}, {"/template.svg", default_template()}, {"/ledger", ""}};
  for (const auto& [name, content] : files) {
    std::string path = directory + name;
    create_result result = create_file_once(path, content);
    if (!result.error.empty()) {
      report(err, result.error);
      return exit_failed;
    }
    out << (result.outcome == create_outcome::created ? "created " + path : "kept " + path + " (it exists)") << '\n';
  }
  out << std::flush;
  // What was kept must still be usable; the library says why when not.
  std::string diagnostics;
  bool ok = qalo::bz::invoice::init(home, diagnostics);
  err << diagnostics << std::flush;
  if (!ok) report(err, repair_advice(home));
  return ok ? exit_ok : exit_failed;
}

}  // namespace qalo::invoice_tool
