#include "qalo-invoice/cli/man_page.h"

#include <set>

#include "qalo-invoice/cli/help.h"

namespace qalo::invoice_tool {
namespace {

// The lines of `text` each escaped, kept as they are laid out.
std::string verbatim(std::string_view text) {
  std::string out = ".nf\n";
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    out += line.empty() ? std::string("\n") : roff_escaped(line) + "\n";
    start = end + 1;
  }
  return out + ".fi\n";
}

}  // namespace

std::string roff_escaped(std::string_view text) {
  std::string out;
  if (!text.empty() && (text.front() == '.' || text.front() == '\'')) out = "\\&";
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

std::string man_page(const std::vector<const command_def*>& commands, std::string_view version) {
  std::string page = ".TH QALO\\-INVOICE 1 \"\" \"qalo\\-invoice " + roff_escaped(version) + "\" \"User Commands\"\n";
  page += ".SH NAME\nqalo\\-invoice \\- " + roff_escaped(tool_description);
  page += ".SH SYNOPSIS\n.nf\n";
  for (const command_def* command : commands) {
    page += "\\fBqalo\\-invoice " + roff_escaped(command->name) + "\\fR " + roff_escaped(command->usage) + "\n";
  }
  page += "\\fBqalo\\-invoice help\\fR [COMMAND]\n\\fBqalo\\-invoice \\-\\-version\\fR\n.fi\n";
  page += ".SH DESCRIPTION\n" + roff_escaped(tool_description);
  page += "A FILE given as '\\-' is read from standard input.\n";
  page += ".SH COMMANDS\n";
  for (const command_def* command : commands) {
    std::string help = help_text(*command);
    page += ".SS " + roff_escaped(command->name) + "\n" + roff_escaped(command->summary) + "\n.PP\n";
    page += verbatim(help.substr(help.find('\n') + 1));
  }
  page += ".SH EXIT STATUS\n" + verbatim(exit_status_text);
  std::set<std::string> variables;
  for (const command_def* command : commands) {
    for (const option_entry& entry : command->options) {
      if (!entry.env.empty()) variables.insert(entry.env);
    }
  }
  if (!variables.empty()) {
    page += ".SH ENVIRONMENT\nThe variables that give the options' defaults:\n.nf\n";
    for (const std::string& variable : variables) page += roff_escaped(variable) + "\n";
    page += ".fi\n";
  }
  return page;
}

}  // namespace qalo::invoice_tool
