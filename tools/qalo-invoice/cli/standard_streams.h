#pragma once
#include <string>

namespace qalo::invoice_tool {

// Called first in main(), before any file is opened: opens /dev/null on
// each of descriptors 0, 1 and 2 that is closed, so that no file the tool
// opens later takes one of them and nothing meant for a standard stream is
// ever written into a home file. Returns "standard output" or "standard
// error" when that one was closed (standard output first), the tool then
// refusing to start; "" when both were open. A closed standard input is
// only reopened: it then reads as empty.
std::string guard_standard_streams();

}  // namespace qalo::invoice_tool
