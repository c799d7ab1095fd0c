#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace qalo::invoice_tool {

// The tool's commands. Each takes the arguments after its name, writes its
// results on `out` and its messages on `err`, and returns the exit status
// (exit_status.h).
int run_init(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_issue(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_batch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_list(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_render(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_profile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The whole command line after the program name: picks the command, or
// answers --help, a missing or an unknown command.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qalo::invoice_tool
