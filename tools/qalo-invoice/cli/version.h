#pragma once
#include <string>

namespace qalo::invoice_tool {

// The answer to --version: "qalo-invoice " and the project's version, then
// a line end.
std::string version_line();

}  // namespace qalo::invoice_tool
