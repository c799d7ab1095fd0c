#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qalo-invoice/commands/issue_lines.h"
#include "qalo-invoice/home/clients.h"
#include "qalo-invoice/input/date_forms.h"
#include "qalo-invoice/input/fields.h"

// The invoice `issue` is given, by its options and the environment, or by
// a --from file, put together before it is numbered.
namespace qalo::invoice_tool {

class command_context;
struct invoice_to_issue;

// The most --addr lines: one for each address variable.
constexpr int max_address_lines = 3;

// What issue's options give of the invoice, as they are bound.
struct invoice_options : lines_args {
  std::vector<std::pair<field, field_value>> fields;  // each field's option given, in the table's order
  bool vat_given = false;                              // --vat or --vat-rate
  std::vector<field_value> addr;                       // each --addr
  std::string buyer_country;
  std::vector<std::string> vat_rates;                  // each --vat-rate
  std::map<std::string, std::string> details;          // by detail_keys() key
  std::string from;                                    // --from FILE
};

// The one-line form of old, as issue has always taken it, into `into`:
// the environment's defaults, `client`'s values (when not null) laid over
// them, and the options given over both; the issue date today's when none
// is given, the due date from the client's payment_days, else from `due`.
// Each detail and line option given is refused, since only lines carry
// them. Problems, one line each.
std::vector<std::string> old_form_invoice(const invoice_options& args, const client_entry* client,
                                          const std::optional<due_days>& due, invoice_to_issue& into);

// An invoice of the --item options into `into`, with the fields laid as
// old_form_invoice() lays them (but those of the one-line form, which the
// lines stand in for, refused when given) and the details, the client's
// beneath those given. Problems, one line each.
std::vector<std::string> item_invoice(const invoice_options& args, const client_entry* client,
                                      const std::optional<due_days>& due, invoice_to_issue& into);

// The invoice of a --from file into `into`, which alone gives the whole
// invoice: no option of the invoice (those not beside_whole() of
// `context`'s command) and no default of the environment is taken beside
// it. The client it names is of the home's client file, read from
// `context`'s store, and set in `client_named`; `home_failure` says why
// that file could not be read. Problems, one line each.
std::vector<std::string> file_invoice(const invoice_options& args, command_context& context,
                                      const std::optional<due_days>& due, invoice_to_issue& into,
                                      std::string& home_failure, std::optional<client_entry>& client_named);

// The profile's payment_days, when `context`'s home is known and its
// profile can be read; a profile that cannot is told when it is read to
// issue.
std::optional<due_days> peeked_due_days(const command_context& context);

}  // namespace qalo::invoice_tool
