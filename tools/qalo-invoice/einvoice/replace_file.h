#pragma once
// The file seam's names under the e-invoice namespace, for callers that
// still spell them so; they are declared in qalo-invoice/files.h.
#include "qalo-invoice/files.h"

namespace qalo::invoice_tool::einvoice {

using invoice_tool::directory_of;
using invoice_tool::is_temporary;
using invoice_tool::replace_file;
using invoice_tool::sync_directory;
using invoice_tool::temporary_pattern;
using invoice_tool::temporary_prefix;
using invoice_tool::write_all;

}  // namespace qalo::invoice_tool::einvoice
