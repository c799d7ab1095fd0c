/*
 * Keeps the directory set by the build in one string.
 */
#include "qalo-invoice/cli/install_dirs.h"

namespace qalo::invoice_tool {

const std::string& doc_directory() {
  static const std::string directory = QALO_INVOICE_DOCDIR;
  return directory;
}

}  // namespace qalo::invoice_tool
