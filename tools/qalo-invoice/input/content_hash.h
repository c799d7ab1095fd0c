#pragma once
#include <string>
#include <string_view>

namespace qalo::invoice_tool {

// The content hash that names what the ledger ties an invoice to (a batch's
// header and lines, the snapshots of what it was issued with): 64-bit
// FNV-1a of the bytes, as 16 lower-case hex digits. Not a secret's hash:
// where a name must be unique, the content behind it is compared too.
std::string batch_hash(std::string_view content);

}  // namespace qalo::invoice_tool
