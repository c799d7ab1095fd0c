/*
 * Issues one invoice built from options and variables, from item lines, or from a JSON file.
 * Option setters gather raw values into issue_args, and run_issue hands these to one of three
 * builders, which fill an invoice_to_issue. ready() then works through the command's needs and
 * calls back before the profile and issuer steps, where the invoice is checked against the closing
 * rules, the page and the e-invoice. The order matters: a refusal must come before session.issue()
 * takes a number. A client, when there is one, must be set in the context before ready(), since
 * the later steps read it from there.
 */
#include <utility>

#include "invoice/invoice.h"
#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/stop_signals.h"
#include "qalo-invoice/commands/client_options.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/commands/issue_lines.h"
#include "qalo-invoice/commands/option_invoice.h"
#include "qalo-invoice/commands/shared_options.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/input/fields.h"
#include "qalo-invoice/input/line_totals.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/input/record_checks.h"
#include "qalo-invoice/issue/client_fill.h"
#include "qalo-invoice/issue/einvoice_for.h"
#include "qalo-invoice/issue/issuing.h"
#include "qalo-invoice/issue/peppol_parties.h"
#include "qalo-invoice/issue/whole_invoice.h"
#include "qalo-invoice/page/record_fit.h"
#include "qalo-invoice/seller/profile.h"
#include "qalo-invoice/seller/profile_checks.h"

namespace qalo::invoice_tool {
namespace {

// The setters and run_issue cast the command's arguments to this type, so make_args must build
// exactly it.
struct issue_args : invoice_options {
  bool svg_only = false;
  // Empty means that no syntax was asked for, which lets effective_syntax turn to the client and
  // then the profile.
  std::optional<einvoice_syntax> syntax;
  std::string client;  // --client KEY
};

// The option of a field: its name and variable come from the field table.
option_entry field_option(field id, std::string_view value, std::string help) {
  // The enumerator is used as an index, so the entries of all_fields() must stand in the order of
  // the field enumerators.
  const field_info& info = all_fields()[static_cast<std::size_t>(id)];
  // The rate is also each line's, so it may be given once per --item.
  auto set = [id](command_args& args, std::string_view, const std::string& given) {
    issue_args& into = static_cast<issue_args&>(args);
    // A rate is stored twice, in vat_rates and in fields. With --vat-rate 20 --vat-rate 5,
    // vat_rates holds 20 and 5 in that order and fields gains two vat_rate entries. The setter
    // checks nothing; the values are kept as typed, each beside its flag.
    if (id == field::vat_rate) into.vat_rates.push_back(given);
    into.fields.emplace_back(id, field_value{given, std::string(all_fields()[static_cast<std::size_t>(id)].flag)});
    if (id == field::total_vat || id == field::vat_rate) into.vat_given = true;
    return std::string();
  };
  // The table keeps the flag with its two leading dashes and option_of takes the bare name, so
  // "--vat" becomes "vat".
  option_entry option = option_of(info.flag.substr(2), value, std::move(help), set);
  // One rate for each possible line; any other field may be given once.
  option.max_count = id == field::vat_rate ? static_cast<int>(max_lines) : 1;
  option.env = std::string(info.env);
  return option;
}

// std::function(read_country) in the option list deduces its type from this signature: the value
// comes in, the country goes out by reference, and the returned text is the problem.
std::string read_country(const std::string& value, std::string& country) { return check_country(value, country); }

// The setter keeps key as a bare pointer and lives as long as the static command, so pass a string
// literal. A repeated value would overwrite the earlier one under the same key.
option_entry detail_option(std::string_view name, const char* key, std::string_view value, std::string help) {
  return option_of(name, value, std::move(help), [key](command_args& args, std::string_view, const std::string& given) {
    static_cast<issue_args&>(args).details[key] = given;
    return std::string();
  });
}

// --addr LINE, up to three, which stand for all three address variables.
option_entry address_option() {
  auto set = [](command_args& args, std::string_view name, const std::string& line) {
    static_cast<issue_args&>(args).addr.push_back(field_value{line, "--" + std::string(name)});
    return std::string();
  };
  option_entry option = option_of("addr", "LINE", "client address line, up to 3", set);
  option.max_count = max_address_lines;
  // This is a range and not the name of one variable: the first address variable's name, then ".."
  // and the limit, so a limit of 3 makes it end in "..3".
  option.env = std::string(all_fields()[static_cast<std::size_t>(field::cli_addr1)].env) + ".." +
               std::to_string(max_address_lines);
  return option;
}

// The list is built in two parts so that the item options land between the VAT options and --from;
// the order of the vector is the order in which the options are declared.
std::vector<option_entry> issue_options() {
  std::vector<option_entry> options = {
      beside_whole(home_option_entry()),
      field_option(field::issue_date, "D", "date of issue, or 'today' (the default)"),
      field_option(field::due_date, "D", "date payment is due, 'today', or +N: N days\nafter the issue date (default: the client's or\nthe profile's payment_days)"),
      field_option(field::client_ref, "R", "the client (required but with --client)"),
      client_option(&issue_args::client, "the client of the home's client file whose\nvalues stand in for those not given"),
      field_option(field::concept, "C", "what is invoiced (required)"),
      field_option(field::subtotal, "X", "amount before VAT (required)"),
      field_option(field::total_vat, "Y", "VAT amount"),
      field_option(field::vat_rate, "R", "VAT rate in percent, e.g. 17.5; after --item,\nthat line's"),
  };
  for (option_entry& option : item_options()) options.push_back(std::move(option));
  std::vector<option_entry> after_lines = {
      beside_whole(option_of("from", "FILE", "the invoice as JSON ('-': standard input)", to_field(&issue_args::from))),
      detail_option("tax-point", "tax_point", "D", "the tax point, YYYY-MM-DD"),
      detail_option("buyer-ref", "buyer_ref", "R", "the buyer's reference"),
      detail_option("order-ref", "order_ref", "R", "the purchase order's reference"),
      detail_option("note", "note", "TEXT", "a note, up to 500 characters"),
      detail_option("town", "town", "TOWN", "the client's town"),
      detail_option("postcode", "postcode", "CODE", "the client's postcode"),
      detail_option("buyer-endpoint", "buyer_endpoint", "SCHEME:ID",
                    "the buyer's electronic address, e.g.\n0088:5060012349998 (default: the client's peppol)"),
      address_option(),
      field_option(field::file_tag, "T", "tag in the file names"),
      beside_whole(svg_only_option(&issue_args::svg_only, "write the SVG only and print its path")),
      beside_whole(einvoice_option(&issue_args::syntax, "e-invoice: ",
                                   "\n(default: the client's einvoice_syntax, else\n"
                                   "the profile's, cii unless set)")),
      option_of("buyer-country", "CC", "the client's country (default: the profile's\n"
       "buyer_country)", to_field(&issue_args::buyer_country, std::function(read_country))),
  };
  for (option_entry& option : after_lines) options.push_back(std::move(option));
  return options;
}

// What the profile refuses of `invoice`, refused before it is numbered,
// with its buyer's country laid into its details; then a stop asked for waits
// until the invoice in hand is done.
std::optional<int> refused_before_numbering(command_context& context, const std::optional<einvoice_syntax>& syntax,
                                            invoice_to_issue& invoice) {
  std::ostream& err = context.err;
  const seller_profile& profile = context.profile();
  const client_entry* client = context.client();
  const std::string& buyer_country = invoice.buyer_country;
  qalo::bz::invoice& record = invoice.record;
  // Fit is judged against the profile's values as well as the record's, which is why it waits
  // until the profile is there.
  if (std::string fit = fit_problem(profile, record, invoice.amounts); !fit.empty()) {
    report(err, "invoice not issued: " + fit);
    return exit_usage;
  }
  issued_invoice& details = invoice.details;
  // details refers into the caller's invoice, so the country set here is the one session.issue()
  // later receives. An empty country leaves the details as they were.
  if (!buyer_country.empty()) details.buyer_country = buyer_country;
  // These are the same arguments that issue_issuing gives to effective_syntax, so the syntax
  // checked here is the one issued with. Change both together.
  const einvoice_plan plan{effective_syntax(syntax, &profile, client ? client->einvoice_syntax : ""), profile};
  // Refused while nothing is counted: a date that is not a calendar date,
  // or anything else the e-invoice could not carry. A profile that lacks
  // what every invoice needs is reported as such under the lock below.
  if (missing_to_issue(profile).empty()) {
    if (plan.syntax == einvoice_syntax::peppol) {
      // seller holds the error text, not the endpoint. A fault in the profile goes to fail() and
      // one in the client to bad_usage(), which is the split between status 1 and 2 that the
      // epilogue describes.
      if (std::string seller = seller_endpoint(profile).error(); !seller.empty()) return context.fail(seller);
      // An address already in the details wins over the client's, so the client's entry is checked
      // just when it would be needed.
      if (client && details.buyer_endpoint.empty()) {
        if (std::string bad = client_endpoint_problem(*client); !bad.empty()) return context.bad_usage({bad});
      }
    }
    if (std::string refusal = einvoice_problem(record, details, plan, buyer_country); !refusal.empty()) {
      return context.bad_usage({refusal});
    }
  }
  // This comes last, after every refusal above, so that a stop during the checks need not be held
  // back. run_issue asks for stop_signal() once more before it issues.
  catch_stop_signals();
  return std::nullopt;
}

// The e-invoice given, else the client's, else the profile's.
issue_settings issue_issuing(const command_context& context) {
  // Null when no client was set; the empty string then passes the choice on to the profile. This
  // relies on run_issue calling use_client before ready().
  const client_entry* client = context.client();
  const issue_args& args = context.args<issue_args>();
  return issuing_as(args.svg_only,
                    effective_syntax(args.syntax, &context.profile(), client ? client->einvoice_syntax : ""));
}

int run_issue(command_context& context);

}  // namespace

// The definition is built once, on the first call, and the reference stays valid until the program
// ends.
const command_def& issue_command() {
  static const command_def command = [] {
    command_def c;
    c.name = "issue";
    c.summary = "issue one invoice from options and the environment";
    c.usage = "[OPTION]...";
    c.description = "Issues one invoice: closes it with the next number, appends it to the\n"
        "ledger, writes its SVG and PDF into HOME/invoice/outbox, and its EN 16931\n"
        "e-invoice beside the PDF (.xml) and inside it (factur-x.xml), and prints\n"
        "the number, a tab and the PDF's path.\n";
    c.options = issue_options();
    c.epilogue = "A variable beside an option gives its default; an option given wins, and\n"
        "any --addr replaces all three address variables. An amount is an optional\n"
        "'-', digits, and optionally '.' and one or two digits, e.g. 12.50. Give\n"
        "exactly one of --vat and --vat-rate; from a rate the VAT is rounded to\n"
        "the penny, half away from zero. A refused value, or a text too long for\n"
        "its block of the page, ends the command with status 2 before anything\n"
        "is written; a seller profile without a trading name, an address line or\n"
        "a VAT number ends it with status 1. With an e-invoice, dates must be\n"
        "calendar dates YYYY-MM-DD, the due date not before the issue date, and,\n"
        "for an invoice of one amount, the VAT a rate of the subtotal; otherwise\n"
        "status 2, nothing written.\n"
        "An invoice of lines gives each line by --item, followed by that line's\n"
        "--qty, --price, and optionally --unit and --discount, and one of\n"
        "--vat-rate, --zero-rated and --exempt; or the whole invoice as JSON by\n"
        "--from. The tax point, references, note, town and postcode are for\n"
        "invoices of lines only.\n"
        "--einvoice peppol writes UBL in its Peppol form, for an invoice of lines\n"
        "with the buyer's electronic address (--buyer-endpoint, or the client's\n"
        "peppol) and a buyer or an order reference; the seller's address is the\n"
        "profile's peppol_scheme and peppol_id, or 9932 and its VAT number. What\n"
        "the command line lacks ends it with status 2, what the profile lacks\n"
        "with status 1, nothing written.\n"
        "--client KEY issues for a client of HOME/invoice/clients (see 'qalo-invoice\n"
        "client'): its name, address lines, country and, from its payment_days,\n"
        "the due date (the issue date and those days), and for an invoice of\n"
        "lines its town, postcode and buyer reference, stand in for the options\n"
        "not given and over the variables; the ledger keeps them and the key.\n";
    c.run = run_issue;
    c.env = env_layout::column;
    c.needs.home = true;
    c.needs.profile = true;
    // A function rather than a flag, because the settings depend on the parsed arguments, the
    // client and the profile, none of which exist when the definition is built.
    c.needs.issuer = issue_issuing;
    c.make_args = args_of<issue_args>();
    c.completions = {client_key_words("--client")};
    return c;
  }();
  return command;
}

namespace {

int run_issue(command_context& context) {
  const issue_args& args = context.args<issue_args>();
  std::ostream& out = context.out;
  std::ostream& err = context.err;
  // Misplaced arguments end the command at once, before the usage problems are gathered with those
  // of the invoice.
  if (std::vector<std::string> wrong = context.argument_problems(); !wrong.empty()) return context.bad_usage(wrong);

  std::vector<std::string> problems = context.usage_problems();
  std::optional<client_entry> client;
  if (!args.client.empty()) {
    // The client file is not read for a command line that is already wrong. ready() is
    // dereferenced directly, so it must return a status whenever it is given problems.
    if (!problems.empty()) return *context.ready(problems);
    int status = exit_ok;
    // When no client is found, status has been set to the exit status to return.
    client = find_home_client(context, args.client, status);
    if (!client) return status;
  }
  invoice_to_issue invoice;
  const bool items = has_items(args);
  std::string home_failure;
  const client_entry* given_client = client ? &*client : nullptr;
  // The builders work out the due date before ready() has run, so the days are fetched ahead of it
  // here.
  const std::optional<due_days> due = peeked_due_days(context);
  // --from is tested first, then items, then the form with one amount; a command line with both
  // --from and --item therefore goes to file_invoice, which has to deal with the mix. file_invoice
  // gets the optional client itself and not the pointer, and client is tested again below.
  std::vector<std::string> invoice_problems =
      !args.from.empty() ? file_invoice(args, context, due, invoice, home_failure, client)
      : items            ? item_invoice(args, given_client, due, invoice)
                         : old_form_invoice(args, given_client, due, invoice);
  // A failure of the home ends the run by itself, and the invoice's problems are then not
  // reported.
  if (!home_failure.empty()) return context.fail(home_failure);
  problems.insert(problems.end(), invoice_problems.begin(), invoice_problems.end());
  // The key goes into the details, from which the ledger keeps it. The client's country stands in
  // just where the builder left none, so a country given on the command line wins.
  if (client) {
    invoice.details.client = client->key;
    if (invoice.buyer_country.empty()) invoice.buyer_country = client->country;
    context.use_client(*client);
  }
  // The callback runs before each need is met: a status returned from it stops the command with
  // that status, and nullopt lets ready() go on. Problems gathered so far are passed in, so they
  // are answered before any of these steps.
  const std::optional<int> stopped = context.ready(problems, [&](need next) -> std::optional<int> {
    // What close() would refuse is refused before the home is touched.
    if (next == need::profile) {
      // Each problem is reported before the exit, so that one run shows them all.
      std::vector<std::string> refused = close_problems(invoice.record);
      for (const std::string& problem : refused) report(err, "invoice not issued: " + problem);
      if (!refused.empty()) return exit_failed;
    }
    if (next == need::issuer) return refused_before_numbering(context, args.syntax, invoice);
    return std::nullopt;
  });
  if (stopped) return *stopped;
  // The profile and the issuer may be taken from the context here because ready() returned no
  // status.
  const seller_profile& profile = context.profile();
  issuer& session = context.issuer();
  // refused_before_numbering skips its e-invoice checks when the profile lacks something, so this
  // test must stay ahead of session.issue(): without it such an invoice would be numbered
  // unchecked.
  std::vector<std::string> missing = missing_to_issue(profile);
  for (const std::string& line : missing) report(err, "invoice not issued: " + line);
  if (!missing.empty()) return exit_failed;
  // Stopped since the lock was taken: nothing was counted yet.
  if (stop_signal() != 0) return report_stopped(err, "the invoice was numbered");
  // From here the invoice may take its number, so nothing that could still refuse it belongs below
  // this call.
  invoice_outcome outcome = session.issue(invoice.record, invoice.details);
  write_library_lines(err, outcome.library_lines);
  // Problems are printed whether or not the invoice was issued; outcome.ok alone decides the exit
  // status.
  for (const std::string& problem : outcome.problems) report(err, problem);
  if (!outcome.ok) return exit_failed;
  // Standard output gets this line on success and nothing on failure, so a script can split it at
  // the tab: number 7 gives "7", a tab and the path.
  out << outcome.number << '\t' << outcome.path << '\n';
  return exit_ok;
}

}  // namespace
}  // namespace qalo::invoice_tool
