#include "invoice/invoice.h"
#include "qalo-invoice/command_line.h"
#include "qalo-invoice/commands.h"
#include "qalo-invoice/environment.h"
#include "qalo-invoice/exit_status.h"
#include "qalo-invoice/fields.h"
#include "qalo-invoice/issuing.h"
#include "qalo-invoice/ledger.h"
#include "qalo-invoice/messages.h"
#include "qalo-invoice/money.h"
#include "qalo-invoice/profile.h"
#include "qalo-invoice/stop_signals.h"

namespace qalo::invoice_tool {
namespace {

constexpr int max_address_lines = 3;

const std::vector<option_def>& issue_options() {
  static const std::vector<option_def> accepted = {
      {"home", true, 1},       {"issue-date", true, 1}, {"due-date", true, 1},
      {"client-ref", true, 1}, {"concept", true, 1},    {"subtotal", true, 1},
      {"vat", true, 1},        {"vat-rate", true, 1},   {"addr", true, max_address_lines},
      {"tag", true, 1},        {"svg-only", false, 1},
  };
  return accepted;
}

// The environment's defaults with the options given laid over them.
field_set given_fields(const parsed_options& options) {
  field_set values = fields_from_environment();
  // The VAT is given one way: either option sets aside both defaults.
  if (options.has("vat") || options.has("vat-rate")) {
    values[static_cast<std::size_t>(field::total_vat)].reset();
    values[static_cast<std::size_t>(field::vat_rate)].reset();
  }
  for (const field_info& info : all_fields()) {
    if (info.flag.empty()) continue;
    std::string_view name = info.flag.substr(2);
    if (options.has(name)) values[static_cast<std::size_t>(info.id)] = field_value{options.last(name), std::string(info.flag)};
  }
  if (options.has("addr")) {
    const std::vector<std::string>& lines = options.values.find("addr")->second;
    for (std::size_t i = 0; i < max_address_lines; ++i) {
      std::optional<field_value>& slot = values[static_cast<std::size_t>(field::cli_addr1) + i];
      slot.reset();
      if (i < lines.size()) slot = field_value{lines[i], "--addr"};
    }
  }
  return values;
}

}  // namespace

int run_issue(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  parsed_options options;
  if (auto status = parse_command_line("issue", args, issue_options(), out, err, options)) return *status;
  if (!options.positional.empty()) {
    return usage_error(err, "issue", {"unexpected argument '" + options.positional.front() + "'"});
  }

  std::vector<std::string> problems;
  std::string home = home_option(options, problems);
  qalo::bz::invoice record;
  invoice_amounts amounts;
  std::vector<std::string> field_problems = fill_record(given_fields(options), record, amounts);
  problems.insert(problems.end(), field_problems.begin(), field_problems.end());
  if (!problems.empty()) return usage_error(err, "issue", problems);

  // What close() would refuse is refused before the home is touched.
  std::vector<std::string> refused = close_problems(record);
  for (const std::string& problem : refused) report(err, "invoice not issued: " + problem);
  if (!refused.empty()) return exit_failed;

  seller_profile profile;
  if (std::string failure = load_home_profile(home, profile); !failure.empty()) {
    report(err, failure);
    return exit_failed;
  }
  if (std::string fit = fit_problem(profile, record, amounts); !fit.empty()) {
    report(err, "invoice not issued: " + fit);
    return exit_usage;
  }
  std::map<std::string, std::string> tags;
  if (amounts.rate_basis_points) tags["vat_rate"] = rate_text(*amounts.rate_basis_points);

  // A stop asked for now waits until the invoice in hand is done.
  catch_stop_signals();
  render_mode mode = options.has("svg-only") ? render_mode::svg_only : render_mode::pdf;
  issuer session(home, mode, profile);
  if (!session.start(err)) return exit_failed;
  std::vector<std::string> missing = missing_to_issue(profile);
  for (const std::string& line : missing) report(err, "invoice not issued: " + line);
  if (!missing.empty()) return exit_failed;
  // Stopped while it waited for the lock: nothing was counted yet.
  if (int signal = stop_signal()) return stopped_status(signal);
  issue_outcome outcome = session.issue(record, tags);
  err << outcome.library_lines << std::flush;
  for (const std::string& problem : outcome.problems) report(err, problem);
  if (!outcome.ok) return exit_failed;
  out << outcome.number << '\t' << outcome.path << '\n';
  if (!output_ok(out, err)) return exit_failed;
  return exit_ok;
}

}  // namespace qalo::invoice_tool
