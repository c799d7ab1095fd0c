#pragma once
#include <string>
#include <string_view>
#include <utility>

namespace qalo::invoice_tool {

// The files and directories of HOME/invoice: their names, which home_paths
// joins to the home, and what each holds, which the manual page's FILES
// lists; the README's FILES table is checked against them.
enum class home_file_id { counter, ledger, payments, profile, template_svg, outbox, issued, clients };

struct home_file {
  home_file_id id;
  std::string_view name;  // in HOME/invoice
  bool directory;
  std::string_view description;
};

// In the order the manual page lists them.
inline constexpr home_file home_files[] = {
    {home_file_id::counter, "lastiid", false, "The counter: the number of the last invoice issued."},
    {home_file_id::ledger, "ledger", false,
     "One line per invoice issued or entered as void, appended, never rewritten."},
    {home_file_id::payments, "payments", false,
     "One line per payment received, per refund paid back and per reversal of either, appended."},
    {home_file_id::profile, "profile", false,
     "The seller profile, one key = value a line: who issues the invoices and how they are paid."},
    {home_file_id::template_svg, "template.svg", false, "The template each invoice is rendered from."},
    {home_file_id::outbox, "outbox", true, "The issued invoices: their SVG, PDF and e-invoice."},
    {home_file_id::issued, "issued", true,
     "What each invoice was issued with: its profile and template, to render it again."},
    {home_file_id::clients, "clients", false,
     "The clients, a [KEY] section each with key = value lines, that issue --client fills in."},
};

// The name in HOME/invoice of the file `id`.
constexpr std::string_view home_file_name(home_file_id id) {
  for (const home_file& file : home_files) {
    if (file.id == id) return file.name;
  }
  return {};
}

// Every path of an invoice home, derived once from HOME, the directory given
// with --home, the names in HOME/invoice from home_files. The tool's files
// live in HOME/invoice, which is also the invoice library's home and the
// directory the home's lock is taken on.
struct home_paths {
  explicit home_paths(std::string home_)
      : home(std::move(home_)),
        invoice(home + "/invoice"),
        counter(in_invoice(home_file_id::counter)),
        ledger(in_invoice(home_file_id::ledger)),
        payments(in_invoice(home_file_id::payments)),
        profile(in_invoice(home_file_id::profile)),
        clients(in_invoice(home_file_id::clients)),
        template_svg(in_invoice(home_file_id::template_svg)),
        outbox(in_invoice(home_file_id::outbox)),
        issued(in_invoice(home_file_id::issued)) {}

  std::string home;          // HOME
  std::string invoice;       // HOME/invoice
  std::string counter;       // HOME/invoice/lastiid, the library's counter
  std::string ledger;        // HOME/invoice/ledger
  std::string payments;      // HOME/invoice/payments, the money received (home/payments.h)
  std::string profile;       // HOME/invoice/profile, the seller profile
  std::string clients;       // HOME/invoice/clients, the client file (home/clients.h)
  std::string template_svg;  // HOME/invoice/template.svg
  std::string outbox;        // HOME/invoice/outbox
  std::string issued;        // HOME/invoice/issued, what invoices were issued with

 private:
  std::string in_invoice(home_file_id id) const { return invoice + "/" + std::string(home_file_name(id)); }
};

}  // namespace qalo::invoice_tool
