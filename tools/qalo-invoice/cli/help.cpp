/*
 * Lays out the command table as plain text: the help of one command, its option lines, the help of
 * the whole tool and the bare usage lines. help_text embeds options_text, and the two-column lists
 * share padded, which moves the right column to a new line when the left one is too wide. Nothing
 * is stored between calls; each result is built from the arguments and fixed texts.
 */
#include "qalo-invoice/cli/help.h"

namespace qalo::invoice_tool {

// The extern declaration in help.h gives this external linkage, which a namespace-scope const
// otherwise lacks. man_page lowers the first letter and drops the final ".\n" for its NAME line.
const char* const tool_description = "Issues, renders and lists the invoices of an invoice home.\n";

// The signal statuses are 128 plus the signal's number: 1, 2 and 15 give 129, 130 and 143.
const char* const exit_status_text =
    "Exit status: 0 done, 1 some work failed, 2 bad usage (nothing done),\n"
    "129, 130 or 143 stopped by SIGHUP, SIGINT or SIGTERM: a batch after the\n"
    "invoices in hand, a run waiting for the home's lock with nothing written.\n";

namespace {

// The width includes the two leading blanks: "  --to ADDRESS" is 14 characters and gets 7 blanks.
constexpr std::size_t option_column = 21;
constexpr std::size_t env_column = 32;  // from the description's start
constexpr std::size_t summary_column = 23;

// `text` padded with blanks to `width`, or followed by a line end and
// `width` blanks when it does not fit.
std::string padded(std::string text, std::size_t width) {
  // A text exactly `width` long also breaks, so at least one blank parts the columns on a shared
  // line.
  if (text.size() < width) return text + std::string(width - text.size(), ' ');
  return text + "\n" + std::string(width, ' ');
}

}  // namespace

std::string options_text(const command_def& command) {
  std::string text;
  for (const option_entry& entry : command.options) {
    std::string left = entry.letter != '\0' ? std::string("  -") + entry.letter + ", --" : std::string("  --");
    left += std::string(entry.name);
    if (!entry.value.empty()) left += " " + std::string(entry.value);
    std::string description = entry.help;
    std::string rest;
    // The first line is split off because the variable belongs at its end, not after the last line
    // of the description.
    if (std::size_t end = description.find('\n'); end != std::string::npos) {
      rest = description.substr(end + 1);
      description.erase(end);
    }
    if (!entry.env.empty()) {
      description = command.env == env_layout::column ? padded(description, env_column) + entry.env
                                                      : description + " (default $" + entry.env + ")";
    }
    text += padded(left, option_column) + description + "\n";
    // A newline at the very end of the help adds no empty line, as `start` then equals the size
    // and the loop stops.
    for (std::size_t start = 0; start < rest.size();) {
      std::size_t end = rest.find('\n', start);
      if (end == std::string::npos) end = rest.size();
      text += std::string(option_column, ' ') + rest.substr(start, end - start) + "\n";
      start = end + 1;
    }
  }
  return text;
}

std::string help_text(const command_def& command) {
  std::string text = "Usage: qalo-invoice " + std::string(command.name) + " " + std::string(command.usage) + "\n";
  text += command.description;
  // Each optional part brings its own blank line, so leaving one out leaves no gap. No line end is
  // added after the description, which has to bring its own.
  if (command.list_options && !command.options.empty()) text += "\n" + options_text(command);
  if (!command.epilogue.empty()) text += "\n" + command.epilogue;
  return text;
}

std::string synopsis_text(const std::vector<const command_def*>& commands) {
  std::string text;
  for (const command_def* command : commands) {
    text += "qalo-invoice " + std::string(command->name) + " " + std::string(command->usage) + "\n";
  }
  return text + "qalo-invoice help [COMMAND]\nqalo-invoice --version\n";
}

std::string tool_help_text(const std::vector<const command_def*>& commands) {
  std::string text = "Usage: qalo-invoice COMMAND [OPTION]...\n";
  text += tool_description;
  text += "\nCommands:\n";
  for (const command_def* command : commands) {
    // "  ls [DIR]" takes 10 of the 23 columns and is padded; a longer usage puts the summary on
    // the next line.
    text += padded("  " + std::string(command->name) + " " + std::string(command->usage), summary_column) +
            std::string(command->summary) + "\n";
  }
  text +=
      "\n"
      "Run 'qalo-invoice help COMMAND' or 'qalo-invoice COMMAND --help' for the\n"
      "options of a command, 'qalo-invoice --version' for the version.\n"
      "A FILE given as '-' is read from standard input.\n";
  text += exit_status_text;
  return text;
}

}  // namespace qalo::invoice_tool
