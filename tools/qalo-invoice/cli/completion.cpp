/*
 * Generates a bash script as text: fixed shell code around three case statements whose branches
 * come from the command table. When run, the script picks the command's options first, then looks
 * for choices by the word before the cursor, and failing that by the positional words so far. The
 * shell variables `options`, `valued` and `choices` carry results from one part to the next, so
 * the fragments depend on those names and on the order in which bash_completion joins them.
 */
#include "qalo-invoice/cli/completion.h"

namespace qalo::invoice_tool {
namespace {

// "'WORDS') choices='CHOICES' ;;", one branch of a case on the words,
// indented by `indent` blanks.
std::string choices_branch(std::size_t indent, const std::string& words, std::string_view choices) {
  // Both texts land inside single quotes as they are, so neither may hold a single quote, which
  // would end the shell string early.
  return std::string(indent, ' ') + "'" + words + "') choices='" + std::string(choices) + "' ;;\n";
}

// The branches of the case on the command: each command's options and,
// of those, the ones that take a value.
std::string options_branches(const std::vector<const command_def*>& commands) {
  std::string branches;
  for (const command_def* command : commands) {
    std::string options, valued;
    for (const option_entry& entry : command->options) {
      // Letter 'n' with name "dry-run" gives "-n --dry-run ", both spellings followed by a blank.
      std::string forms = entry.letter != '\0' ? std::string("-") + entry.letter + " " : std::string();
      forms += "--" + std::string(entry.name) + " ";
      options += forms;
      if (!entry.value.empty()) valued += forms;
    }
    // `options` keeps its last blank to part it from --help. Nothing follows `valued`, so its
    // blank goes; the test is needed because pop_back on an empty string is undefined.
    if (!valued.empty()) valued.pop_back();
    branches += "    " + std::string(command->name) + ") options='" + options + "--help' valued='" + valued + "' ;;\n";
  }
  return branches;
}

// The branches of the case on the command and the word before: the choices
// of each option's value, and the words of each command's completions.
std::string value_branches(const std::vector<const command_def*>& commands) {
  std::string branches;
  for (const command_def* command : commands) {
    for (const option_entry& entry : command->options) {
      if (!entry.choices.empty()) {
        // The key is the long name, as in 'list --format'. "--format=j" reaches it too, since
        // _init_completion -s splits at the '=' and puts --format in prev.
        branches += choices_branch(4, std::string(command->name) + " --" + std::string(entry.name), entry.choices);
      }
    }
    for (const completion_words& words : command->completions) {
      // `lines` is shell code placed in $(...), so it runs at each completion and its offers
      // reflect that moment, not when the script was generated.
      branches += "    '" + std::string(command->name) + " " + std::string(words.previous) + "') choices=$(" +
                  words.lines + ") ;;\n";
    }
  }
  return branches;
}

// The branches of the case on the command and the positional words before:
// the choices each command declares for a positional argument.
std::string positional_branches(const std::vector<const command_def*>& commands) {
  std::string branches;
  for (const command_def* command : commands) {
    for (const positional_choices& p : command->positionals) {
      std::string words(command->name);
      words += ' ';
      // The blank after the command stays even when `after` is empty: the script compares with
      // "${words[1]} ${positional[*]}", which is "profile " before any positional word. After
      // "set" the key is "profile set".
      for (std::size_t i = 0; i < p.after.size(); ++i) words += (i > 0 ? " " : "") + p.after[i];
      branches += choices_branch(6, words, p.choices);
    }
  }
  return branches;
}

}  // namespace

std::string bash_completion(const std::vector<const command_def*>& commands) {
  std::string names;
  for (const command_def* command : commands) names += (names.empty() ? "" : " ") + std::string(command->name);
  std::string script =
      "# bash completion for qalo-invoice\n"
      "_qalo_invoice() {\n"
      "  local cur prev words cword split\n"
      "  _init_completion -s || return\n"
      "  local commands='" + names + "'\n"
      "  if ((cword == 1)); then\n"
      "    COMPREPLY=($(compgen -W \"$commands help --help --version\" -- \"$cur\"))\n"
      "    return 0\n"
      "  fi\n"
      "  local options valued\n"
      "  case ${words[1]} in\n"
      "    help)\n"
      "      ((cword == 2)) && COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
      "      return 0 ;;\n";
  script += options_branches(commands);
  // An unknown command returns with COMPREPLY empty, and "complete -o default" then falls back to
  // file names.
  script +=
      "    *) return 0 ;;\n"
      "  esac\n"
      "  local choices=\n"
      "  case \"${words[1]} $prev\" in\n";
  script += value_branches(commands);
  // An option listed in `valued` skips the next word too, unless it carries its value after '='.
  // For "profile --home s" cword is 3: i goes from 2 to 3 for the value and to 4 by the loop, so i
  // != cword shows that the word typed is a value and no positional choices are offered.
  script +=
      "  esac\n"
      "  if [[ -z $choices && $split != true && $cur != -* ]]; then\n"
      "    # The positional words before this one, options and their values\n"
      "    # set aside; none when this word is an option's value.\n"
      "    local i positional=()\n"
      "    for ((i = 2; i < cword; i++)); do\n"
      "      if [[ ${words[i]} == -?* ]]; then\n"
      "        [[ ${words[i]} != *=* && \" $valued \" == *\" ${words[i]} \"* ]] && ((i++))\n"
      "      else\n"
      "        positional+=(\"${words[i]}\")\n"
      "      fi\n"
      "    done\n"
      "    ((i == cword)) && case \"${words[1]} ${positional[*]}\" in\n";
  script += positional_branches(commands);
  script +=
      "    esac\n"
      "  fi\n"
      "  # A word starting with '-' is an option, even where words are offered.\n"
      "  if [[ $cur == -* && $split != true ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
      "  elif [[ -n $choices ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$choices\" -- \"$cur\"))\n"
      "  fi\n"
      "  return 0\n"
      "}\n"
      "complete -o default -F _qalo_invoice qalo-invoice\n";
  return script;
}

}  // namespace qalo::invoice_tool
