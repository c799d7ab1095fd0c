/*
 * Issues a single invoice from the command line and the environment, refusing what it can before a
 * number is used. given_fields() lays the options over the environment's values, fill_record()
 * turns them into a record and amounts, and run_issue() checks these against the closing rules,
 * the profile and the e-invoice in turn. Only then is a session started, which must come after its
 * e-invoice syntax is set and before issue(). The number and path are printed once the invoice is
 * done.
 */
#include "invoice/invoice.h"
#include "qalo-invoice/command_line.h"
#include "qalo-invoice/command.h"
#include "qalo-invoice/einvoice_for.h"
#include "qalo-invoice/environment.h"
#include "qalo-invoice/exit_status.h"
#include "qalo-invoice/fields.h"
#include "qalo-invoice/issuing.h"
#include "qalo-invoice/ledger.h"
#include "qalo-invoice/messages.h"
#include "qalo-invoice/money.h"
#include "qalo-invoice/profile.h"
#include "qalo-invoice/profile_checks.h"
#include "qalo-invoice/stop_signals.h"

namespace qalo::invoice_tool {
namespace {

// Bounds both how often --addr may be given and the slots given_fields() fills; the field type
// must hold as many address values in a row from cli_addr1 on.
constexpr int max_address_lines = 3;

// The option of a field: its name and variable come from the field table.
option_entry field_option(field id, std::string_view value, std::string help) {
  // The field's value is the index, so all_fields() has to keep the order of the field type.
  const field_info& info = all_fields()[static_cast<std::size_t>(id)];
  // Drops the two dashes: "--vat" becomes "vat", the form options.has() is asked with. A field
  // with an empty flag must not be passed, as substr(2) throws on it.
  return {info.flag.substr(2), value, 1, std::move(help), std::string(info.env)};
}

std::vector<option_entry> issue_options() {
  // Gives the variables shown beside --addr, written as a range: a name ending in "1" comes out
  // ending in "1..3".
  const field_info& first_line = all_fields()[static_cast<std::size_t>(field::cli_addr1)];
  return {
      home_option_entry(),
      field_option(field::issue_date, "D", "date of issue (required)"),
      field_option(field::due_date, "D", "date payment is due (required)"),
      field_option(field::client_ref, "R", "the client (required)"),
      field_option(field::concept, "C", "what is invoiced (required)"),
      field_option(field::subtotal, "X", "amount before VAT (required)"),
      field_option(field::total_vat, "Y", "VAT amount"),
      field_option(field::vat_rate, "R", "VAT rate in percent, e.g. 17.5"),
      {"addr", "LINE", max_address_lines, "client address line, up to 3",
       std::string(first_line.env) + ".." + std::to_string(max_address_lines)},
      field_option(field::file_tag, "T", "tag in the file names"),
      {"svg-only", "", 1, "write the SVG only and print its path", ""},
      {"einvoice", "S", 1,
       "e-invoice: cii, ubl or none (default: the profile's\n"
       "einvoice_syntax, cii unless set)",
       "", "cii ubl none"},
      {"buyer-country", "CC", 1,
       "the client's country (default: the profile's\n"
       "buyer_country)",
       ""},
  };
}

// The environment's defaults with the options given laid over them.
field_set given_fields(const parsed_options& options) {
  field_set values = fields_from_environment();
  // The VAT is given one way: either option sets aside both defaults.
  if (options.has("vat") || options.has("vat-rate")) {
    // Otherwise --vat-rate and an amount from the environment would both be given. What the
    // options hold is put in by the loop below, both values if both options are there.
    values[static_cast<std::size_t>(field::total_vat)].reset();
    values[static_cast<std::size_t>(field::vat_rate)].reset();
  }
  for (const field_info& info : all_fields()) {
    // Fields without an option of their own keep the environment's value here.
    if (info.flag.empty()) continue;
    std::string_view name = info.flag.substr(2);
    if (options.has(name)) values[static_cast<std::size_t>(info.id)] = field_value{options.last(name), std::string(info.flag)};
  }
  if (options.has("addr")) {
    const std::vector<std::string>& lines = options.values.find("addr")->second;
    for (std::size_t i = 0; i < max_address_lines; ++i) {
      std::optional<field_value>& slot = values[static_cast<std::size_t>(field::cli_addr1) + i];
      // Cleared even when there is no line for it: with one --addr, the second and third lines
      // from the environment go, so no address is mixed from two sources.
      slot.reset();
      if (i < lines.size()) slot = field_value{lines[i], "--addr"};
    }
  }
  return values;
}

// Declared ahead, as issue_command() names it and it parses by issue_command()'s table.
int run_issue(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace

const command_def& issue_command() {
  static const command_def command{
      "issue",
      "issue one invoice from options and the environment",
      "[OPTION]...",
      "Issues one invoice: closes it with the next number, appends it to the\n"
      "ledger, writes its SVG and PDF into HOME/invoice/outbox, and its EN 16931\n"
      "e-invoice beside the PDF (.xml) and inside it (factur-x.xml), and prints\n"
      "the number, a tab and the PDF's path.\n",
      issue_options(),
      "A variable beside an option gives its default; an option given wins, and\n"
      "any --addr replaces all three address variables. An amount is an optional\n"
      "'-', digits, and optionally '.' and one or two digits, e.g. 12.50. Give\n"
      "exactly one of --vat and --vat-rate; from a rate the VAT is rounded to\n"
      "the penny, half away from zero. A refused value, or a text too long for\n"
      "its block of the page, ends the command with status 2 before anything\n"
      "is written; a seller profile without a trading name, an address line or\n"
      "a VAT number ends it with status 1. With an e-invoice, dates must be\n"
      "calendar dates YYYY-MM-DD, the due date not before the issue date, and\n"
      "the VAT a rate of the subtotal; otherwise status 2, nothing written.\n",
      run_issue,
      true,
      env_layout::column,
  };
  return command;
}

namespace {

int run_issue(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  parsed_options options;
  if (auto status = parse_command_line(issue_command(), args, out, err, options)) return *status;
  if (!options.positional.empty()) {
    return usage_error(err, "issue", {"unexpected argument '" + options.positional.front() + "'"});
  }

  // Problems of the home, the fields, the e-invoice and the country are gathered and reported
  // together.
  std::vector<std::string> problems;
  std::string home = home_option(options, problems);
  qalo::bz::invoice record;
  invoice_amounts amounts;
  std::vector<std::string> field_problems = fill_record(given_fields(options), record, amounts);
  problems.insert(problems.end(), field_problems.begin(), field_problems.end());
  // Left empty without --einvoice, so that effective_syntax() can go by the profile.
  std::optional<einvoice_syntax> syntax;
  if (options.has("einvoice")) {
    syntax = parse_einvoice_syntax(options.last("einvoice"));
    if (!syntax) problems.push_back("--einvoice: '" + options.last("einvoice") + "' is not cii, ubl or none");
  }
  std::string buyer_country;
  if (options.has("buyer-country")) {
    std::string refusal = check_country(options.last("buyer-country"), buyer_country);
    if (!refusal.empty()) problems.push_back("--buyer-country: " + refusal);
  }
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
  // A text that does not fit ends with the usage status, as a refused value does, while a profile
  // that cannot be loaded gives exit_failed.
  if (std::string fit = fit_problem(profile, record, amounts); !fit.empty()) {
    report(err, "invoice not issued: " + fit);
    return exit_usage;
  }
  std::map<std::string, std::string> tags;
  if (amounts.rate_basis_points) tags[tags::vat_rate] = rate_text(*amounts.rate_basis_points);
  // Without the option no tag is set, and einvoice_problem() gets an empty country.
  if (!buyer_country.empty()) tags[tags::buyer_country] = buyer_country;
  const einvoice_plan plan{effective_syntax(syntax, &profile), profile};
  // Refused while nothing is counted: a date that is not a calendar date,
  // or anything else the e-invoice could not carry. A profile that lacks
  // what every invoice needs is reported as such under the lock below.
  if (missing_to_issue(profile).empty()) {
    if (std::string refusal = einvoice_problem(record, tags, plan, buyer_country); !refusal.empty()) {
      return usage_error(err, "issue", {refusal});
    }
  }

  // A stop asked for now waits until the invoice in hand is done.
  catch_stop_signals();
  render_mode mode = options.has("svg-only") ? render_mode::svg_only : render_mode::pdf;
  issuer session(home, mode, profile);
  // Set before start(), from the same plan that einvoice_problem() was asked about, so that the
  // syntax checked is the one issued.
  session.set_einvoice(plan.syntax);
  if (!session.start(err)) return exit_failed;
  std::vector<std::string> missing = missing_to_issue(profile);
  for (const std::string& line : missing) report(err, "invoice not issued: " + line);
  if (!missing.empty()) return exit_failed;
  // Stopped while it waited for the lock: nothing was counted yet.
  if (int signal = stop_signal()) return stopped_status(signal);
  // No stop is asked about after this call, so a finished invoice is reported with its own status.
  issue_outcome outcome = session.issue(record, tags);
  write_library_lines(err, outcome.library_lines);
  for (const std::string& problem : outcome.problems) report(err, problem);
  if (!outcome.ok) return exit_failed;
  out << outcome.number << '\t' << outcome.path << '\n';
  // The invoice exists by now, so a failure here tells of lost output, not of an unused number;
  // running the command again would issue another.
  if (!output_ok(out, err)) return exit_failed;
  return exit_ok;
}

}  // namespace
}  // namespace qalo::invoice_tool
