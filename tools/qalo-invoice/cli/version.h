#pragma once
#include <string>

namespace qalo::invoice_tool {

// The answer to --version, in the GNU form: "qalo-invoice " and the
// project's version, the copyright, the licence and the warranty, each
// line ended by a line end.
std::string version_text();

}  // namespace qalo::invoice_tool
