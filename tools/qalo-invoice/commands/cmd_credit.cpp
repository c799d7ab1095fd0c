#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/stop_signals.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/commands/issue_lines.h"
#include "qalo-invoice/commands/payment_options.h"
#include "qalo-invoice/commands/shared_options.h"
#include "qalo-invoice/home/home_ledger.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/input/date_forms.h"
#include "qalo-invoice/input/environment.h"
#include "qalo-invoice/input/line_totals.h"
#include "qalo-invoice/input/plain_text.h"
#include "qalo-invoice/input/record_checks.h"
#include "qalo-invoice/issue/credit_note.h"
#include "qalo-invoice/issue/credit_refusals.h"
#include "qalo-invoice/issue/einvoice_for.h"
#include "qalo-invoice/issue/issuing.h"
#include "qalo-invoice/seller/profile.h"

namespace qalo::invoice_tool {
namespace {

// Optional fields tell an option left out from one given: a missing reason and an empty one get
// different messages, and `syntax` decides whether the invoice's own e-invoice form may be
// followed.
struct credit_args : lines_args {
  std::optional<std::string> date;    // --issue-date
  std::optional<std::string> reason;  // --reason
  std::string from;                   // --from FILE
  bool svg_only = false;
  std::optional<einvoice_syntax> syntax;
};

// The most characters a reason may hold, as any other text of one line.
constexpr std::size_t max_reason_characters = 200;

std::vector<option_entry> credit_options() {
  std::vector<option_entry> options = {
      beside_whole(home_option_entry()),
      beside_whole(option_of("issue-date", "D", "the credit note's date, YYYY-MM-DD or 'today'\n(the default)",
                             to_field(&credit_args::date))),
      beside_whole(
          option_of("reason", "TEXT", "why the invoice is credited (required)", to_field(&credit_args::reason))),
  };
  // The rate is each line's own here: there is no invoice-wide one.
  for (option_entry& option : item_options("the line's VAT rate in percent")) options.push_back(std::move(option));
  std::vector<option_entry> after_lines = {
      beside_whole(option_of("from", "FILE",
                             "the lines credited as JSON, the \"lines\" of an\ninvoice ('-': standard input)",
                             to_field(&credit_args::from))),
      beside_whole(svg_only_option(&credit_args::svg_only, "write the SVG only and print its path")),
      beside_whole(einvoice_option(&credit_args::syntax, "e-invoice: ",
                                   "\n(default: peppol for a Peppol invoice, else\n"
                                   "the profile's einvoice_syntax, cii unless set)")),
  };
  for (option_entry& option : after_lines) options.push_back(std::move(option));
  return options;
}

// The lines of a --from file: only its "lines"; every other key of an
// invoice is the credited invoice's own, so it is refused.
std::vector<invoice_line> file_lines(const command_context& context, std::vector<std::string>& problems) {
  const credit_args& args = context.args<credit_args>();
  const std::vector<std::string> named = excluded_beside_whole(context.command().options, args.option_order);
  for (const std::string& name : named) problems.push_back("--" + name + ": not with --from, which gives the lines");
  if (!named.empty()) return {};
  const std::size_t before = problems.size();
  invoice_file file = read_invoice_file(args.from, problems);
  if (!file.object) return {};
  // Without lines the reader took it for the one-line form of old, whose
  // problems are not this one's.
  if (!file.has_lines) problems.resize(before);
  for (const auto& [key, value] : file.request.fields) {
    problems.push_back(json_message(file.where, {0, key, "is not for a credit note, which takes only \"lines\""}));
  }
  if (!file.has_lines) {
    problems.push_back(json_message(file.where, {0, "lines", reason::missing()}));
    return {};
  }
  return file.request.lines;
}

int run_credit(command_context& context);

}  // namespace

const command_def& credit_command() {
  static const command_def command = [] {
    command_def c;
    c.name = "credit";
    c.summary = "issue a credit note for an invoice, whole or in part";
    c.usage = "NUMBER --reason TEXT [OPTION]...";
    c.description = "Issues a credit note for invoice NUMBER: for all that is left of it, or,\n"
        "given lines, for those. It takes the next number, the same counter as\n"
        "invoices, and is kept in the ledger and written into HOME/invoice/outbox\n"
        "as an invoice is (SVG, PDF and e-invoice), titled CREDIT NOTE and naming\n"
        "the invoice, its date and the reason; it prints the number, a tab and\n"
        "the PDF's path.\n";
    c.options = credit_options();
    c.epilogue = "A line credited is matched to the invoice's line of the same description\n"
        "and VAT; its net may not be more than what earlier credit notes left of\n"
        "that line's, nor the credit note's total more than what they left of the\n"
        "invoice's. At a rate it takes the last of, its VAT is what they left of\n"
        "the invoice's VAT there. Refused, with nothing written: an invoice the ledger does not\n"
        "hold, a void one, a credit note, one credited in full, a date before the\n"
        "invoice's or after today, a line that matches none, and what 'issue'\n"
        "refuses. --from takes a JSON object of \"lines\" only.\n";
    c.run = run_credit;
    c.needs.home = true;
    c.needs.profile = true;
    c.needs.issuer = given_issuing<credit_args>;
    c.make_args = args_of<credit_args>();
    c.arguments = invoice_number_arguments();
    return c;
  }();
  return command;
}

namespace {

// What is wrong with --reason, into `problems`.
void check_reason(const std::optional<std::string>& reason, std::vector<std::string>& problems) {
  if (!reason) {
    problems.emplace_back("missing --reason TEXT");
  } else if (reason->empty()) {
    problems.emplace_back("--reason: must not be empty");
  } else if (std::string why = plain_text_problem(*reason, max_reason_characters); !why.empty()) {
    problems.push_back("--reason: " + why);
  }
}

// The credit note's date, --issue-date or today; what is wrong with it goes
// into `problems`, after `invoice` ("invoice N: ") when it is after today.
std::string credit_date(const credit_args& args, const std::string& invoice, std::vector<std::string>& problems) {
  const std::string today = today_from_environment();
  const std::string date = issue_date_meant(args.date, today);
  if (std::string why = given_date_problem("--issue-date", date); !why.empty()) {
    problems.push_back(why);
  } else if (date > today) {
    problems.push_back(invoice + date + " is after today (" + today + ")");
  }
  return date;
}

// The lines given, from --from or the line options (none: the rest of the
// invoice), priced now, so that what issue refuses of lines is refused
// before the home is read; their problems go into `problems`.
std::vector<invoice_line> given_lines(const command_context& context, std::vector<std::string>& problems) {
  const credit_args& args = context.args<credit_args>();
  const bool from_file = !args.from.empty();
  std::vector<std::string> line_problems;
  std::vector<invoice_line> given = from_file ? file_lines(context, line_problems)
                                              : item_lines(args.option_order, args.line_values, line_problems);
  if (line_problems.empty() && !given.empty()) {
    for (const line_problem& problem : price_invoice(given).problems) {
      line_problems.push_back(from_file ? json_message(args.from == "-" ? "standard input" : args.from, problem)
                                        : option_message(problem));
    }
  }
  problems.insert(problems.end(), line_problems.begin(), line_problems.end());
  return given;
}

int run_credit(command_context& context) {
  const credit_args& args = context.args<credit_args>();
  std::ostream& err = context.err;
  std::vector<std::string> problems = context.usage_problems();
  const std::uint64_t number = invoice_argument(args, problems);
  const std::string invoice = invoice_prefix(number);
  check_reason(args.reason, problems);
  const std::string date = credit_date(args, invoice, problems);
  const std::vector<invoice_line> given = given_lines(context, problems);
  const std::optional<int> stopped = context.ready(problems, [&](need next) -> std::optional<int> {
    if (next != need::issuer) return std::nullopt;
    // A number only the line a stopped run cut off names is refused before
    // the issuer cuts that line off, and with it what told it.
    result<credited_invoice> early = read_credited(context.store(), number);
    if (early.ok() && !early.value().in_ledger) {
      return context.fail(invoice + not_in_ledger(early.value().cut_off));
    }
    // A stop asked for now waits until the credit note in hand is done.
    catch_stop_signals();
    return std::nullopt;
  });
  if (stopped) return *stopped;
  const seller_profile& profile = context.profile();
  einvoice_plan plan{effective_syntax(args.syntax, &profile), profile, args.syntax.has_value()};
  issuer& session = context.issuer();
  std::vector<std::string> missing = missing_to_issue(profile);
  for (const std::string& line : missing) report(err, "credit note not issued: " + line);
  if (!missing.empty()) return exit_failed;
  // Stopped since the lock was taken: nothing was counted yet.
  if (stop_signal() != 0) return report_stopped(err, "the credit note was numbered");

  // Read under the lock, so that no other credit note of it comes between.
  result<credited_invoice> read = read_credited(context.store(), number);
  if (!read.ok()) return context.fail(read.error());
  const credited_invoice& credited = read.value();
  if (std::string why = credited_problem(credited, invoice, date); !why.empty()) return context.fail(why);
  const issued_invoice& billed = *credited.invoice;
  result<credit_taken> taken = credit_lines(credited, given);
  if (!taken.ok()) return context.fail(taken.error());

  issued_invoice entry = credit_note_entry(billed, taken.value(), date, *args.reason);
  // The credit note of a Peppol invoice goes the way the invoice went.
  if (!plan.given && billed.einvoice == einvoice_syntax::peppol) {
    plan.syntax = einvoice_syntax::peppol;
    session.set_einvoice(plan.syntax);
  }
  qalo::bz::invoice& record = entry.record;
  std::vector<std::string> refused = close_problems(record);
  for (const std::string& problem : refused) report(err, "credit note not issued: " + problem);
  if (!refused.empty()) return exit_failed;
  // What its page and e-invoice would refuse is refused before it is numbered.
  if (std::string refusal = page_refusal(profile, entry, plan, number); !refusal.empty()) {
    return context.fail("credit note not issued: " + refusal);
  }

  invoice_outcome outcome = session.issue(record, entry);
  write_library_lines(err, outcome.library_lines);
  for (const std::string& problem : outcome.problems) report(err, problem);
  if (!outcome.ok) return exit_failed;
  context.out << outcome.number << '\t' << outcome.path << '\n';
  return exit_ok;
}

}  // namespace
}  // namespace qalo::invoice_tool
