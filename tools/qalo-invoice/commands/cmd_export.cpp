/*
 * Writes the books of a home to standard output in a chosen format. While the options are read,
 * read_format stores the format in export_args; run_export then passes it to write_books with the
 * store, paths, profile and output stream that the context holds. Usage problems go through
 * ready() first, so a wrong option ends the command before any book is written.
 */
#include <string>
#include <vector>

#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/commands/shared_options.h"
#include "qalo-invoice/home/books_journal.h"

namespace qalo::invoice_tool {
namespace {

struct export_args : command_args {
  books_format format = books_format::hledger;
};

std::string read_format(command_args& args, std::string_view, const std::string& value) {
  // The downcast holds because make_args below builds an export_args for this command. An empty
  // return accepts the value; any other text is the problem to report.
  if (parse_books_format(value, static_cast<export_args&>(args).format)) return "";
  return "unknown format " + quoted_value(value) + " (use " + spelled_choices(books_format_names()) + ")";
}

// --format, one of the books' formats.
option_entry format_option() {
  option_entry option =
      option_of("format", "FORMAT", "hledger (the default), ledger, or csv (one row\na document or payment)",
                read_format);
  // The names come from the same books_format_names() that the refusal spells out, so the two
  // lists cannot drift apart.
  option.choices = books_format_names();
  return option;
}

int run_export(command_context& context);

}  // namespace

const command_def& export_command() {
  static const command_def command = [] {
    command_def c;
    c.name = "export";
    c.summary = "write the invoices, credit notes and payments as books";
    c.usage = "[--home HOME] [--format FORMAT]";
    c.description = "Writes on standard output the books of HOME: each invoice and credit\n"
        "note on its issue date (the client's receivable, sales and VAT), each\n"
        "payment, refund and reversal on its date (the bank and the client's\n"
        "receivable), as a journal that hledger or ledger reads, or as CSV. The\n"
        "accounts are the profile's books_receivable (each client a sub-account\n"
        "of it), books_sales, books_vat and books_bank. Void numbers carry no\n"
        "money and are left out. Nothing is written when 'qalo-invoice check'\n"
        "finds a fault in the lines of the ledger or the payments file (a\n"
        "damaged line, a word the tool does not write, a number on two lines,\n"
        "payments that do not fit their invoice), or an entry's issue date is\n"
        "not YYYY-MM-DD: each is reported and the exit status is 1.\n";
    c.options = {
        home_option_entry(),
        format_option(),
    };
    c.run = run_export;
    c.needs.home = true;
    c.needs.profile = true;
    c.make_args = args_of<export_args>();
    return c;
  }();
  return command;
}

namespace {

int run_export(command_context& context) {
  const export_args& args = context.args<export_args>();
  std::vector<std::string> problems = context.usage_problems();
  if (auto status = context.ready(problems)) return *status;
  std::vector<std::string> refused;
  // Two kinds of trouble come back: the returned text is one failure that ends the run through
  // fail(), while refused collects lines that are each reported before the command exits with
  // exit_failed.
  std::string failure = write_books(context.store(), context.paths(), context.profile(), args.format, context.out, refused);
  if (!failure.empty()) return context.fail(failure);
  for (const std::string& line : refused) report(context.err, line);
  if (!refused.empty()) return exit_failed;
  return exit_ok;
}

}  // namespace
}  // namespace qalo::invoice_tool
