/*
 * Builds the hand-written and table-driven parts of the manual page as one value for the caller to
 * lay out. The list of home files is generated from the table of home files, while the variables'
 * descriptions, the examples and the related programs are literal text that has to be kept in step
 * with the tool by hand.
 */
#include "qalo-invoice/commands/manual.h"

#include "qalo-invoice/cli/install_dirs.h"
#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/input/environment.h"

namespace qalo::invoice_tool {

man_page_parts tool_manual_parts(const std::string& date) {
  man_page_parts parts;
  // Passed on as given; its form is not checked here.
  parts.date = date;
  // The first two names are shared constants, so renaming one changes the page too; the other four
  // are spelled out. Defaults quoted in the descriptions, such as 1000 milliseconds and /tmp, are
  // plain text and do not follow a change in the code.
  parts.environment = {
      {today_variable, "Taken for today's date (YYYY-MM-DD) instead of the system's, when set and not empty."},
      {lock_notice_variable,
       "After how many milliseconds a run waiting for the home's lock says so (default 1000)."},
      {"TERM", "No progress bar is drawn on a terminal of type dumb."},
      {"COLUMNS", "The width of the progress bar's terminal, when the terminal does not tell it."},
      {"TMPDIR", "Where standard input given as - is kept while it is read (default /tmp)."},
      {"PATH", "Where rsvg-convert, which renders the PDFs, is found."},
  };
  // Entries keep the order of `home_files`, and a new one appears on the page without a change
  // here.
  for (const home_file& file : home_files) {
    // HOME stands literally for the chosen home. A directory is marked by a trailing slash: one
    // named "x" becomes "HOME/invoice/x/", a plain file "HOME/invoice/x".
    parts.files.push_back({"HOME/invoice/" + std::string(file.name) + (file.directory ? "/" : ""),
                           std::string(file.description)});
  }
  // Added after the loop so that it ends the list; its path comes from the installation, not from
  // the invoice home.
  parts.files.push_back(
      {doc_directory() + "/",
       "The documents: the seller profile, the template's tokens, invoices as JSON, e-invoices, clients, payments and "
       "what is owed, credit notes, the books."});
  // Each line fits a terminal of 60 columns, indented.
  parts.examples = {
      {"qalo-invoice init ~/shop \\\n  --trading-name 'Acme Ltd'",
       "Sets up the invoice home ~/shop/invoice with a seller profile."},
      {"export QALO_INVOICE_HOME=~/shop\n"
       "qalo-invoice issue --issue-date 2026-12-18 \\\n"
       "  --due-date 2027-01-17 --client-ref Smith \\\n"
       "  --concept 'Boiler repair' --subtotal 120 \\\n"
       "  --vat-rate 20",
       "Issues one invoice from the home the variable names, and prints its number and the PDF's path."},
      {"qalo-invoice batch orders.tsv", "Issues one invoice per line of orders.tsv."},
      {"qalo-invoice list --format=json", "Lists the invoices of the ledger as JSON."},
      {"qalo-invoice paid 16671 --amount 50", "Records a payment of 50 pounds against invoice 16671."},
      {"qalo-invoice credit 16671 --reason 'Wrong rate'", "Issues a credit note for all of invoice 16671."},
      {"qalo-invoice refund 16672", "Records that what credit note 16672 leaves due back of a paid invoice was paid back."},
      {"qalo-invoice owed", "Prints what each client owes, by days past due."},
      {"qalo-invoice export > books.journal", "Writes the books for hledger."},
      {"qalo-invoice check --repair", "Checks the home and mends what can be mended."},
  };
  // Each entry carries its manual section in parentheses, 1 being user commands.
  parts.see_also = {"rsvg-convert(1)", "pdfinfo(1)", "hledger(1)", "ledger(1)", "bash(1)"};
  return parts;
}

}  // namespace qalo::invoice_tool
