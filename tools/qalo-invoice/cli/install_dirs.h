#pragma once
#include <string>

namespace qalo::invoice_tool {

// The directory the tool's documents are installed in, as the build's
// install prefix places it (PREFIX/share/doc/qalo-invoice): what help and
// the manual page point a reader at.
const std::string& doc_directory();

}  // namespace qalo::invoice_tool
