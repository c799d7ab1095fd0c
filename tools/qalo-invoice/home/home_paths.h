#pragma once
#include <string>
#include <utility>

namespace qalo::invoice_tool {

// Every path of an invoice home, derived once from HOME, the directory given
// with --home. The tool's files live in HOME/invoice, which is also the
// invoice library's home and the directory the home's lock is taken on.
struct home_paths {
  explicit home_paths(std::string home_)
      : home(std::move(home_)),
        invoice(home + "/invoice"),
        counter(invoice + "/lastiid"),
        ledger(invoice + "/ledger"),
        payments(invoice + "/payments"),
        profile(invoice + "/profile"),
        clients(invoice + "/clients"),
        template_svg(invoice + "/template.svg"),
        outbox(invoice + "/outbox"),
        issued(invoice + "/issued") {}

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
};

}  // namespace qalo::invoice_tool
