#pragma once

namespace qalo::invoice_tool {

// The tool's exit statuses: the work was done; some work failed (a file, the
// library or a line of a batch); the command line was wrong, nothing was done.
constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

}  // namespace qalo::invoice_tool
