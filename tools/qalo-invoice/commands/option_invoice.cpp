#include "qalo-invoice/commands/option_invoice.h"

#include <algorithm>
#include <iterator>

#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/input/environment.h"
#include "qalo-invoice/input/line_problem.h"
#include "qalo-invoice/issue/client_fill.h"
#include "qalo-invoice/issue/lines_invoice.h"
#include "qalo-invoice/issue/whole_invoice.h"
#include "qalo-invoice/seller/profile_dates.h"

namespace qalo::invoice_tool {
namespace {

// The environment's defaults, the client's values laid over them, and the
// options given over both; then the dates they stand for: the issue date
// today's when none is given, and the due date from the client's
// payment_days, else from the profile's `due`, when none is given (their
// refusals added to `problems`).
field_set given_fields(const invoice_options& args, const client_entry* client, const std::optional<due_days>& due,
                       std::vector<std::string>& problems) {
  field_set values = fields_from_environment();
  if (client) lay_client_fields(*client, values, true);
  // The VAT is given one way: either option sets aside both defaults.
  if (args.vat_given) {
    values[static_cast<std::size_t>(field::total_vat)].reset();
    values[static_cast<std::size_t>(field::vat_rate)].reset();
  }
  for (const auto& [id, given] : args.fields) values[static_cast<std::size_t>(id)] = given;
  if (!args.addr.empty()) {
    for (std::size_t i = 0; i < max_address_lines; ++i) {
      std::optional<field_value>& slot = values[static_cast<std::size_t>(field::cli_addr1) + i];
      slot.reset();
      if (i < args.addr.size()) slot = args.addr[i];
    }
  }
  const std::string today = today_from_environment();
  lay_issue_date(values, today);
  if (client) {
    if (std::string refused = lay_client_due_date(*client, values); !refused.empty()) problems.push_back(refused);
  }
  if (std::string refused = lay_due_date(values, today, due); !refused.empty()) problems.push_back(refused);
  return values;
}

// The fields of the old form set aside: the lines stand in for them.
void without_old_form(field_set& values) {
  for (field id : {field::concept, field::subtotal, field::total_vat, field::vat_rate}) {
    values[static_cast<std::size_t>(id)].reset();
  }
}

}  // namespace

std::vector<std::string> old_form_invoice(const invoice_options& args, const client_entry* client,
                                          const std::optional<due_days>& due, invoice_to_issue& into) {
  std::vector<std::string> problems;
  // Without --item a rate is the old form's own.
  std::vector<std::string> order;
  std::copy_if(args.option_order.begin(), args.option_order.end(), std::back_inserter(order),
               [](const std::string& name) { return name != rate_option(); });
  paired_items(order, args.line_values, problems);
  for (const std::string& key : detail_keys()) {
    if (args.details.count(key)) problems.push_back(option_message({0, key, "is only for an invoice of lines (--item)"}));
  }
  if (args.vat_rates.size() > 1) problems.push_back("option '--vat-rate' given more than once");
  std::vector<std::string> field_problems = fill_record(given_fields(args, client, due, problems), into.record, into.amounts);
  problems.insert(problems.end(), field_problems.begin(), field_problems.end());
  into.details.vat_rate = into.amounts.rate_basis_points;
  into.buyer_country = args.buyer_country;
  return problems;
}

std::vector<std::string> item_invoice(const invoice_options& args, const client_entry* client,
                                      const std::optional<due_days>& due, invoice_to_issue& into) {
  std::vector<std::string> problems;
  for (const auto& [id, given] : args.fields) {
    if (id == field::concept || id == field::subtotal || id == field::total_vat) {
      problems.push_back(given.source + ": is only for an invoice without --item");
    }
  }
  std::map<std::string, std::vector<std::string>> values = args.line_values;
  values[std::string(rate_option())] = args.vat_rates;
  std::vector<invoice_line> lines = item_lines(args.option_order, values, problems);
  if (!problems.empty()) return problems;
  field_set own = given_fields(args, client, due, problems);
  if (!problems.empty()) return problems;
  without_old_form(own);
  into.buyer_country = args.buyer_country;
  std::map<std::string, std::string> details = args.details;
  // An option given wins: merge() keeps what `details` holds.
  if (client) details.merge(client_details(*client));
  return lines_to_issue(own, details, lines, option_message, into);
}

std::vector<std::string> file_invoice(const invoice_options& args, command_context& context,
                                      const std::optional<due_days>& due, invoice_to_issue& into,
                                      std::string& home_failure, std::optional<client_entry>& client_named) {
  std::vector<std::string> problems;
  for (const std::string& name : excluded_beside_whole(context.command().options, args.option_order)) {
    problems.push_back("--" + name + ": not with --from, which gives the whole invoice");
  }
  if (!problems.empty()) return problems;
  invoice_file file = read_invoice_file(args.from, problems);
  if (!file.object) return problems;
  const bool read_well = problems.empty();
  auto where = [&file](const line_problem& problem) { return json_message(file.where, problem); };
  const std::string today = today_from_environment();
  lay_issue_date(file.request.fields, today);
  // Without a home there is no client file; its absence is told.
  if (read_well && file.request.fields.count("client") && context.usage_problems().empty()) {
    result<client_book> book = context.store().load_clients();
    home_failure = book.error();
    if (!book.ok()) return problems;
    for (const line_problem& problem : lay_request_client(book.value(), file.has_lines, file.request)) {
      problems.push_back(where(problem));
    }
    if (const client_entry* client = book.value().find(file.request.fields["client"])) client_named = *client;
    if (!problems.empty()) return problems;
  }
  // Laid whatever the reader refused, so that a due date the profile gives
  // is not told missing.
  if (std::string refused = lay_due_date(file.request.fields, today, due); !refused.empty()) {
    problems.push_back(where({0, "due_date", refused}));
    return problems;
  }
  std::vector<std::string> more =
      whole_invoice(file.request, file.has_lines, file.old_form, where, false, read_well, into);
  problems.insert(problems.end(), more.begin(), more.end());
  return problems;
}

std::optional<due_days> peeked_due_days(const command_context& context) {
  if (!context.usage_problems().empty()) return std::nullopt;
  result<seller_profile> profile = load_home_profile(context.paths().profile);
  if (!profile.ok()) return std::nullopt;
  return profile_due_days(profile.value());
}

}  // namespace qalo::invoice_tool
