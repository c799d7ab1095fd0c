#pragma once
#include <string>

// The programs the tool runs, found as a shell finds them.
namespace qalo::invoice_tool {

// The path of the executable `name` found on PATH, or "".
std::string find_on_path(const std::string& name);

}  // namespace qalo::invoice_tool
