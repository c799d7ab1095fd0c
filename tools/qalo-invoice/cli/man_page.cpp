/*
 * Writes the command table and some given extras as a manual page in roff with the man macros.
 * man_page joins the sections in order, and the section helpers build theirs from filled, tagged
 * and entries. Those end their output with a line end, because a macro is recognised only at the
 * start of a line. Table text is to be escaped exactly once: filled takes it plain, while the term
 * given to tagged is already roff, and a second escaping would print its backslashes.
 */
#include "qalo-invoice/cli/man_page.h"

#include <cctype>
#include <map>

#include "qalo-invoice/cli/help.h"

namespace qalo::invoice_tool {
namespace {

// The paragraphs of `text`, each escaped as one filled line; its lines are
// joined by a blank, an empty line starts the next after ".PP".
std::string filled(std::string_view text) {
  // "a\nb\n\nc" becomes "a b", ".PP" and "c", each on its own line. Escaping waits until a
  // paragraph is joined, since only its first character then starts an output line.
  std::string out;
  std::string paragraph;
  auto end_paragraph = [&] {
    // Leading or repeated empty lines therefore make no empty paragraphs.
    if (paragraph.empty()) return;
    // The first paragraph has no ".PP", so that it can follow directly on the caller's own .SH,
    // .SS, .TP or .PP.
    out += (out.empty() ? "" : ".PP\n") + roff_escaped(paragraph) + "\n";
    paragraph.clear();
  };
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.empty()) {
      end_paragraph();
    } else {
      paragraph += (paragraph.empty() ? "" : " ") + std::string(line);
    }
    start = end + 1;
  }
  // The last paragraph usually has no empty line after it to end it.
  end_paragraph();
  return out;
}

// A usage line, filled: the blanks inside brackets unbreakable, so that
// "[--home HOME]" is never split, but for the one after a '|' between
// alternatives, where a long list of them may break.
std::string usage_words(std::string_view usage) {
  std::string out;
  int depth = 0;
  char before = '\0';
  // The escaping comes before the unbreakable blanks are put in; done afterwards it would turn
  // their backslashes into printed ones. Counting the depth keeps nested brackets together until
  // the outermost closes.
  for (char c : roff_escaped(usage)) {
    if (c == '[') ++depth;
    if (c == ']') --depth;
    // In "[a | b]" the blank before the '|' becomes unbreakable and the one after it stays a plain
    // blank.
    out += c == ' ' && depth > 0 && before != '|' ? std::string("\\ ") : std::string(1, c);
    before = c;
  }
  return out;
}

// An option as a term: "-L, --name VALUE".
std::string option_term(const option_entry& entry) {
  // Bold marks what is typed as it stands, italics the value to be replaced. Each font change is
  // closed with \fR, or it would run on into the following text.
  std::string term = entry.letter != '\0' ? std::string("\\fB\\-") + entry.letter + "\\fR, " : std::string();
  term += "\\fB\\-\\-" + roff_escaped(entry.name) + "\\fR";
  if (!entry.value.empty()) term += " \\fI" + roff_escaped(entry.value) + "\\fR";
  return term;
}

// .TP takes the next line as the tag, so `term` has to be a single line of finished roff; `text`
// is plain and gets escaped by filled.
std::string tagged(const std::string& term, std::string_view text) { return ".TP\n" + term + "\n" + filled(text); }

// Unlike for tagged, the terms here are plain text. An empty list gives an empty string, without
// any heading.
std::string entries(const std::vector<man_entry>& list) {
  std::string out;
  for (const auto& [term, text] : list) out += tagged("\\fB" + roff_escaped(term) + "\\fR", text);
  return out;
}

// The SYNOPSIS: one usage a line, a long one going on indented.
std::string synopsis_section(const std::vector<const command_def*>& commands) {
  // The body is indented by 4n and each .ti -4n pulls back the first line of one usage, which
  // leaves the continuation lines hanging. The .br keeps the next usage from being filled onto the
  // same line.
  std::string section = ".SH SYNOPSIS\n.ad l\n.in +4n\n";
  for (const command_def* command : commands) {
    section += ".ti -4n\n\\fBqalo\\-invoice " + roff_escaped(command->name) + "\\fR " + usage_words(command->usage) +
               "\n.br\n";
  }
  // The bare .in restores the earlier indent; without it the sections after this one would be laid
  // out from the wrong margin.
  section += ".ti -4n\n\\fBqalo\\-invoice help\\fR [\\fICOMMAND\\fR]\n.br\n"
             ".ti -4n\n\\fBqalo\\-invoice \\-\\-version\\fR\n.in\n.ad\n";
  return section;
}

// The COMMANDS: each command's usage, summary, description and options.
std::string commands_section(const std::vector<const command_def*>& commands) {
  std::string section = ".SH COMMANDS\n";
  for (const command_def* command : commands) {
    section += ".SS \\fB" + roff_escaped(command->name) + "\\fR " + usage_words(command->usage) + "\n";
    // The summary has no full stop of its own, and the empty line after it makes it a paragraph
    // before the description.
    section += filled(std::string(command->summary) + ".\n\n" + command->description);
    for (const option_entry& entry : command->options) {
      // The variable goes after the whole text, whatever the command's env_layout. Line breaks in
      // the help become blanks in filled, so "first line\nsecond line" reads on as one.
      std::string text = entry.help;
      if (!entry.env.empty()) text += " (default $" + entry.env + ")";
      section += tagged(option_term(entry), text);
    }
    // Without this .PP the epilogue would run on inside the last option's indented text, as filled
    // puts no macro before its first paragraph.
    if (!command->epilogue.empty()) section += ".PP\n" + filled(command->epilogue);
  }
  return section;
}

// The ENVIRONMENT: each variable with the options it gives the default of,
// then `others`; none when there are neither.
std::string environment_section(const std::vector<const command_def*>& commands,
                                const std::vector<man_entry>& others) {
  // Variable, then option, then the commands that have it. The maps sort the first two, while
  // commands keep the table's order, so the page is the same at every run.
  std::map<std::string, std::map<std::string, std::vector<std::string>>> variables;
  for (const command_def* command : commands) {
    for (const option_entry& entry : command->options) {
      if (!entry.env.empty()) variables[entry.env]["--" + std::string(entry.name)].emplace_back(command->name);
    }
  }
  if (variables.empty() && others.empty()) return "";
  std::string section = ".SH ENVIRONMENT\n";
  for (const auto& [variable, options] : variables) {
    std::string text;
    for (const auto& [option, names] : options) {
      // Options sharing a variable join in one sentence: "The default of --a (x, y); of --b (z)."
      text += text.empty() ? "The default of " : "; of ";
      text += option + " (";
      for (std::size_t i = 0; i < names.size(); ++i) text += (i > 0 ? ", " : "") + names[i];
      text += ")";
    }
    section += tagged("\\fB" + roff_escaped(variable) + "\\fR", text + ".\n");
  }
  return section + entries(others);
}

}  // namespace

std::string roff_escaped(std::string_view text) {
  std::string out;
  // A '.' or "'" at the start of a line would be read as a request; the zero-width \& before it
  // makes it text. Only the start of `text` is looked at, so callers pass one output line at a
  // time.
  if (!text.empty() && (text.front() == '.' || text.front() == '\'')) out = "\\&";
  for (char c : text) {
    if (c == '\\') {
      // A backslash would begin an escape, so it is written \e. A plain '-' may be set as a
      // hyphen, whereas \- gives the minus sign that options need when copied from the page.
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

std::string man_page(const std::vector<const command_def*>& commands, std::string_view version,
                     const man_page_parts& parts) {
  // The date stands unquoted among the arguments of .TH, so a blank in it would shift those after
  // it.
  std::string page = ".TH QALO\\-INVOICE 1 " + parts.date + " \"qalo\\-invoice " + roff_escaped(version) +
                     "\" \"User Commands\"\n";
  // Paths, options and variables are better not split across lines.
  page += ".nh\n";
  std::string summary = tool_description;
  // NAME wants a phrase after the dash, so "Issues, ... home.\n" becomes "issues, ... home". The
  // cast is needed because tolower is undefined for negative char values.
  if (!summary.empty()) summary[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(summary[0])));
  if (summary.size() >= 2 && summary.compare(summary.size() - 2, 2, ".\n") == 0) summary.erase(summary.size() - 2);
  page += ".SH NAME\nqalo\\-invoice \\- " + roff_escaped(summary) + "\n";
  page += synopsis_section(commands);
  page += ".SH DESCRIPTION\n" + filled(tool_description);
  page += commands_section(commands);
  page += ".SH OPTIONS\n";
  page += tagged("\\fB\\-h\\fR, \\fB\\-\\-help\\fR", "Prints the help of the tool, or of the command it follows.");
  page += tagged("\\fB\\-\\-version\\fR", "Prints the version, the copyright and the licence.");
  // The .PP ends the tagged list, so this text stands at the section's margin and applies to all
  // commands.
  page += ".PP\n" + filled(
      "A long option may be shortened to any beginning of its name that begins no other of the command's "
      "(and not --help); a name given whole wins over the longer names it begins. An option's value is given "
      "as --NAME VALUE or --NAME=VALUE. An argument -- ends the options: what follows is read as it is. "
      "A FILE given as - is read from standard input.\n");
  page += environment_section(commands, parts.environment);
  if (!parts.files.empty()) page += ".SH FILES\n" + entries(parts.files);
  page += ".SH EXIT STATUS\n";
  // These entries have their own wording, apart from exit_status_text, so a change in the meaning
  // of a status has to be made in both places.
  page += entries({{"0", "The work was done."},
                   {"1", "Some work failed: a file, the invoice library, a line of a batch, or the state of the "
                         "home."},
                   {"2", "Bad usage: the command line was wrong, and nothing was done."},
                   {"129, 130, 143", "A run stopped by SIGHUP, SIGINT or SIGTERM: after the work in hand, or while "
                                     "it waited for the home's lock, with nothing written."}});
  if (!parts.examples.empty()) {
    page += ".SH EXAMPLES\n";
    for (const auto& [line, text] : parts.examples) {
      // The text comes first, then the command line between .nf and .fi, which keep it from being
      // filled, with .RS and .RE indenting it.
      page += ".PP\n" + filled(text) + ".PP\n.RS 4n\n.nf\n" + roff_escaped(line) + "\n.fi\n.RE\n";
    }
  }
  if (!parts.see_also.empty()) {
    page += ".SH SEE ALSO\n";
    for (std::size_t i = 0; i < parts.see_also.size(); ++i) {
      const std::string& name = parts.see_also[i];
      // Each name needs its section, as in "bash(1)": without a '(' the position is npos and the
      // second substr throws std::out_of_range.
      std::size_t paren = name.find('(');
      // .BR sets its arguments in bold and roman by turns and joins them without blanks, so "bash
      // (1) ," prints as "bash(1),". The last name gets no comma.
      page += ".BR " + roff_escaped(name.substr(0, paren)) + " " + name.substr(paren) +
              (i + 1 < parts.see_also.size() ? " ,\n" : "\n");
    }
  }
  return page;
}

}  // namespace qalo::invoice_tool
