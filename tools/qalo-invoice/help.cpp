/*
 * Holds the help texts of the command line tool as constants and picks one by command name.
 * help_text() compares the name with the seven commands in turn and returns a view of the matching
 * text, or of the tool's summary when none matches. The views point at string literals, which last
 * as long as the program, so a caller may keep one without copying it. Nothing here parses
 * options: the texts and the commands' own code have to be changed together.
 */
#include "qalo-invoice/help.h"

namespace qalo::invoice_tool {
namespace {

// Adjacent literals are joined with nothing between them, so a line that lost its newline escape
// would run into the next one. A new command needs a row here, a text of its own and a branch in
// help_text(); without the branch, its name gets this summary.
constexpr std::string_view tool_help =
    "Usage: qalo-invoice COMMAND [OPTION]...\n"
    "Issues, renders and lists the invoices of an invoice home.\n"
    "\n"
    "Commands:\n"
    "  init [HOME]          set up HOME/invoice: counter, template, ledger, profile\n"
    "  issue [OPTION]...    issue one invoice from options and the environment\n"
    "  batch [OPTION]... FILE\n"
    "                       issue one invoice per line of a tab-separated file\n"
    "  list [OPTION]...     list the invoices in the ledger\n"
    "  check [OPTION]...    check counter, ledger and outbox against each other\n"
    "  render [OPTION]... NUMBER...\n"
    "                       render issued invoices again from the ledger\n"
    "  profile [show | set KEY VALUE]\n"
    "                       show or change the seller profile\n"
    "\n"
    "Run 'qalo-invoice COMMAND --help' for the options of a command.\n"
    "Exit status: 0 done, 1 some work failed, 2 bad usage (nothing done),\n"
    "130 or 143 a batch stopped by SIGINT or SIGTERM.\n";

// A second run is told to keep what it finds, so a counter that holds 12 still holds 12
// afterwards. The profile is the exception, since the --KEY options change one that exists. Option
// names follow from the profile keys: address_line1 is given as --address-line1.
constexpr std::string_view init_help =
    "Usage: qalo-invoice init [HOME]\n"
    "Sets up the invoice home HOME/invoice: the directory, the counter lastiid\n"
    "holding 0, the default template.svg and an empty ledger. Each is created\n"
    "only when missing; what is there is kept, and the output says so. HOME\n"
    "defaults to $QALO_INVOICE_HOME.\n"
    "\n"
    "The seller profile HOME/invoice/profile is made from the defaults, or\n"
    "from --profile FILE, with each --KEY VALUE laid over it: one option per\n"
    "profile key, '_' written '-' (--trading-name, --address-line1,\n"
    "--vat-number, --sort-code, ...; see docs/seller-profile.md). Given to a\n"
    "home that has a profile, they change it. A refused value ends init with\n"
    "status 2 before anything is written.\n";

constexpr std::string_view issue_help =
    "Usage: qalo-invoice issue [OPTION]...\n"
    "Issues one invoice: closes it with the next number, appends it to the\n"
    "ledger, writes its SVG and PDF into HOME/invoice/outbox, and its EN 16931\n"
    "e-invoice beside the PDF (.xml) and inside it (factur-x.xml), and prints\n"
    "the number, a tab and the PDF's path.\n"
    "\n"
    "  --home HOME        invoice home directory          QALO_INVOICE_HOME\n"
    "  --issue-date D     date of issue (required)        QALO_INVOICE_ISSUE_DATE\n"
    "  --due-date D       date payment is due (required)  QALO_INVOICE_DUE_DATE\n"
    "  --client-ref R     the client (required)           QALO_INVOICE_CLIENT_REF\n"
    "  --concept C        what is invoiced (required)     QALO_INVOICE_CONCEPT\n"
    "  --subtotal X       amount before VAT (required)    QALO_INVOICE_SUBTOTAL\n"
    "  --vat Y            VAT amount                      QALO_INVOICE_VAT\n"
    "  --vat-rate R       VAT rate in percent, e.g. 17.5  QALO_INVOICE_VAT_RATE\n"
    "  --addr LINE        client address line, up to 3    QALO_INVOICE_ADDR1..3\n"
    "  --tag T            tag in the file names           QALO_INVOICE_TAG\n"
    "  --svg-only         write the SVG only and print its path\n"
    "  --einvoice S       e-invoice: cii, ubl or none (default: the profile's\n"
    "                     einvoice_syntax, cii unless set)\n"
    "  --buyer-country CC the client's country (default: the profile's\n"
    "                     buyer_country)\n"
    "\n"
    "A variable beside an option gives its default; an option given wins, and\n"
    "any --addr replaces all three address variables. An amount is an optional\n"
    "'-', digits, and optionally '.' and one or two digits, e.g. 12.50. Give\n"
    "exactly one of --vat and --vat-rate; from a rate the VAT is rounded to\n"
    "the penny, half away from zero. A refused value, or a text too long for\n"
    "its block of the page, ends the command with status 2 before anything\n"
    "is written; a seller profile without a trading name, an address line or\n"
    "a VAT number ends it with status 1. With an e-invoice, dates must be\n"
    "calendar dates YYYY-MM-DD, the due date not before the issue date, and\n"
    "the VAT a rate of the subtotal; otherwise status 2, nothing written.\n";

constexpr std::string_view batch_help =
    "Usage: qalo-invoice batch [--home HOME] [--svg-only] [--again] [--einvoice S] [-j N] FILE\n"
    "Issues one invoice per line of FILE, in order. FILE is tab-separated; its\n"
    "first line names the columns, in any order: issue_date, due_date,\n"
    "client_ref, concept, subtotal and total_vat or vat_rate are required;\n"
    "cli_addr1, cli_addr2, cli_addr3, file_tag and buyer_country (the\n"
    "client's country for the e-invoice) may be added. With both\n"
    "VAT columns, each line fills exactly one. Empty lines are skipped.\n"
    "A line that fails is reported as FILE:LINE: reason and the rest go on.\n"
    "Prints the number and the PDF's path of each issued invoice, and ends\n"
    "with a summary line on standard error; exit status 1 if any line failed.\n"
    "Lines of the same FILE already issued are skipped and reported. SIGINT or\n"
    "SIGTERM finishes the invoices in hand, then stops (status 130 or 143).\n"
    "Invoices are numbered in the order of FILE and rendered N at a time, each\n"
    "by a process of its own; the lines printed keep the order of FILE.\n"
    "\n"
    "  --home HOME        invoice home directory (default $QALO_INVOICE_HOME)\n"
    "  --svg-only         write the SVGs only and print their paths\n"
    "  --again            issue lines already issued once more\n"
    "  --einvoice S       e-invoices: cii, ubl or none (default: the profile's)\n"

    "  -j, --jobs N       render up to N invoices at once (default: the number\n"
    "                     of online processors; 1 renders one after another)\n";

// A damaged line does not end the listing, so a script has to look at the exit status as well as
// the rows: with status 1 they may not be the whole ledger.
constexpr std::string_view list_help =
    "Usage: qalo-invoice list [--home HOME] [--format table|tsv]\n"
    "Lists the invoices in HOME/invoice/ledger: number, issue and due date,\n"
    "client, concept, subtotal, VAT, total and state. A damaged line is\n"
    "reported as LEDGER:LINE: reason, the listing goes on, and the exit status\n"
    "is 1.\n"
    "\n"
    "  --home HOME        invoice home directory (default $QALO_INVOICE_HOME)\n"
    "  --format FORMAT    table (aligned columns, the default) or tsv\n";

// The repair rules worked through: with entries 1, 2 and 4 and a counter of 5, numbers 3 and 5 are
// entered as void and the counter stays at 5. With a counter of 3, it is raised to 4 and number 3
// becomes void.
constexpr std::string_view check_help =
    "Usage: qalo-invoice check [--home HOME] [--repair]\n"
    "Checks the invoice home: the counter against the ledger, duplicate and\n"
    "missing numbers, damaged ledger lines, invoices whose SVG or PDF is\n"
    "missing or cut short, and stray temporary files. Prints one line per\n"
    "problem and a verdict; exit status 0 only when all is consistent.\n"
    "\n"
    "  --home HOME        invoice home directory (default $QALO_INVOICE_HOME)\n"
    "  --repair           under the home's lock: bring the counter up to the\n"
    "                     ledger, enter counted numbers missing from it as void,\n"
    "                     render missing or cut-short files again and remove\n"
    "                     stray temporaries; never lowers the counter and never\n"
    "                     rewrites a ledger line\n";

// Numbers and --missing are alternatives. One unknown number stops the whole run: asked for 7 and
// 99 with only 7 in the ledger, the command renders neither.
constexpr std::string_view render_help =
    "Usage: qalo-invoice render [--home HOME] NUMBER... | --missing\n"
    "Renders the SVG and PDF (or the SVG alone, as issued), and the e-invoice\n"
    "of those issued with one, of invoices already\n"
    "issued, again, from the ledger and the seller profile, under the home's\n"
    "lock; the counter and the ledger are left as they are. Prints the number\n"
    "and the path of each. A number not in the ledger is an error (status 1)\n"
    "and nothing is rendered.\n"
    "\n"
    "  --home HOME        invoice home directory (default $QALO_INVOICE_HOME)\n"
    "  --missing          render every invoice whose PDF (or SVG), or e-invoice,\n"
    "                     is missing\n";

constexpr std::string_view profile_help =
    "Usage: qalo-invoice profile [--home HOME] [show | set KEY VALUE]\n"
    "Shows the seller profile HOME/invoice/profile, one 'key = value' a line,\n"
    "or sets one key, checked first (a refused value: one line, status 2,\n"
    "nothing changed), and writes the file whole under the home's lock.\n"
    "\n"
    "  --home HOME        invoice home directory (default $QALO_INVOICE_HOME)\n";

}  // namespace

// The match is exact and minds case: "list" gives list_help, while "List", "--help" and an empty
// name fall through to tool_help.
std::string_view help_text(std::string_view command) {
  if (command == "init") return init_help;
  if (command == "issue") return issue_help;
  if (command == "batch") return batch_help;
  if (command == "list") return list_help;
  if (command == "check") return check_help;
  if (command == "render") return render_help;
  if (command == "profile") return profile_help;
  // An unknown name is no error here, and the caller gets no sign of it, so code that has to
  // refuse an unknown command must test the name itself.
  return tool_help;
}

}  // namespace qalo::invoice_tool
