#include "qalo-invoice/cli/version.h"

namespace qalo::invoice_tool {

// The build gives the project's version.
std::string version_line() { return std::string("qalo-invoice ") + QALO_INVOICE_VERSION + "\n"; }

}  // namespace qalo::invoice_tool
