#pragma once
// The in-tree spelling of the invoice library's header, kept for the code
// and tests that include it so; installed callers use <qalo/invoice/invoice.h>.
#include "qalo/invoice/invoice.h"
