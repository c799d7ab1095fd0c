// A caller of the installed invoice library. "record write" prints one
// record's text form; "record read" reads one from standard input and prints
// its fields, one "name=value" line each. Built as C++17 and as C++20, the
// two must understand each other.
#include <qalo/invoice/invoice.h>

#include <iostream>
#include <string>

#if QALO_CONSUMER_CXX == 20
static_assert(__cplusplus >= 202002L, "this consumer must be compiled as C++20");
#define QALO_CONCEPT concept_
#elif QALO_CONSUMER_CXX == 17
static_assert(__cplusplus == 201703L, "this consumer must be compiled as C++17");
#define QALO_CONCEPT concept
#else
#error "define QALO_CONSUMER_CXX as 17 or 20"
#endif

int main(int argc, char** argv) {
  const std::string mode = argc == 2 ? argv[1] : "";
  qalo::bz::invoice inv;
  if (mode == "write") {
    inv.id = 16671;
    inv.issue_date = "2026-12-18";
    inv.due_date = "2027-01-17";
    inv.client_ref = "Smith & Sons";
    inv.QALO_CONCEPT = "Boiler service, año 2026";
    inv.subtotal = 1234.5;
    inv.total_vat = 246.9;
    inv.closed = true;
    inv.to_stream(std::cout);
    std::cout << '\n';
    return 0;
  }
  if (mode == "read") {
    const std::string why = inv.from_stream(std::cin);
    if (!why.empty()) {
      std::cerr << why << '\n';
      return 1;
    }
    std::cout << "id=" << inv.id << '\n'
              << "issue_date=" << inv.issue_date << '\n'
              << "due_date=" << inv.due_date << '\n'
              << "client_ref=" << inv.client_ref << '\n'
              << "concept=" << inv.QALO_CONCEPT << '\n'
              << "subtotal=" << inv.subtotal << '\n'
              << "total_vat=" << inv.total_vat << '\n'
              << "closed=" << inv.closed << '\n';
    return 0;
  }
  std::cerr << "usage: record write|read\n";
  return 2;
}
