#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "qalo-invoice/commands.h"
#include "qalo-invoice/exit_status.h"
#include "qalo-invoice/messages.h"

int main(int argc, char** argv) {
  using namespace qalo::invoice_tool;
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  } catch (const std::exception& e) {
    report(std::cerr, e.what());
    return exit_failed;
  }
}
