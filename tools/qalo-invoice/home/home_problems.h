#pragma once
#include <string>
#include <vector>

#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/home/render_mode.h"

// What the invoice home itself would refuse, asked while nothing is counted
// yet. New home files add their checks here.
namespace qalo::invoice_tool {

// The invoice home's own checks, made under the home's lock before the
// first number of a run:
// - HOME/invoice/template.svg exists, is not empty and, with its tokens
//   filled, is well-formed XML;
// - the outbox exists or can be made, and a file can be created in it;
// - with render_mode::pdf, rsvg-convert is an executable file on PATH;
// - the ledger is a regular file that can be appended to.
// Each problem is one line, e.g. "PATH: No such file or directory".
std::vector<std::string> home_problems(const home_paths& paths, render_mode mode);

}  // namespace qalo::invoice_tool
