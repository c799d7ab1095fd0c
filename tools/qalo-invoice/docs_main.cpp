// Writes the tool's manual page or its bash completion, both made from the
// command table, into a file: qalo-invoice-docs man|completion OUTPUT.
#include <fstream>
#include <iostream>
#include <string>

#include "qalo-invoice/commands/commands.h"
#include "qalo-invoice/commands/manual.h"
#include "qalo-invoice/cli/completion.h"
#include "qalo-invoice/cli/man_page.h"

int main(int argc, char** argv) {
  using namespace qalo::invoice_tool;
  const std::string what = argc == 3 ? argv[1] : "";
  if (what != "man" && what != "completion") {
    std::cerr << "usage: qalo-invoice-docs man|completion OUTPUT\n";
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << (what == "man" ? man_page(all_commands(), QALO_INVOICE_VERSION, tool_manual_parts(QALO_INVOICE_RELEASE_DATE)) : bash_completion(all_commands()));
  out.close();
  if (!out) {
    std::cerr << "qalo-invoice-docs: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
