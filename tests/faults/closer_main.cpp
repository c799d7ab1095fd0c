// Helper of the killed-mid-close test: sets up the invoice home given as the
// only argument and closes invoices until it is killed, writing each number
// it was given as one line on standard output once close() has returned.
#include <unistd.h>

#include <iostream>
#include <string>

#include "invoice/invoice.h"
#include "invoice/test_home.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fault_closer HOME" << std::endl;
    return 2;
  }
  if (!qalo::bz::invoice::init(argv[1])) return 3;
  for (;;) {
    qalo::bz::invoice record = qalo::bz::testing::complete_record();
    const std::string outcome = record.close();
    if (!outcome.empty()) {
      std::cerr << outcome << std::flush;
      return 4;
    }
    // One write per line: the parent never sees half a number, even when
    // the kill lands in the middle.
    const std::string line = std::to_string(record.id) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 5;
  }
}
