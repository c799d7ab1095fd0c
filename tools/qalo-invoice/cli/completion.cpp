#include "qalo-invoice/cli/completion.h"

namespace qalo::invoice_tool {

std::string bash_completion(const std::vector<const command_def*>& commands) {
  std::string names;
  for (const command_def* command : commands) names += (names.empty() ? "" : " ") + std::string(command->name);
  std::string script =
      "# bash completion for qalo-invoice\n"
      "_qalo_invoice() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]}\n"
      "  local commands='" + names + "'\n"
      "  COMPREPLY=()\n"
      "  if ((COMP_CWORD == 1)); then\n"
      "    COMPREPLY=($(compgen -W \"$commands --help --version\" -- \"$cur\"))\n"
      "    return 0\n"
      "  fi\n"
      "  local options\n"
      "  case ${COMP_WORDS[1]} in\n"
      "    help)\n"
      "      ((COMP_CWORD == 2)) && COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
      "      return 0 ;;\n";
  for (const command_def* command : commands) {
    std::string options;
    for (const option_entry& entry : command->options) {
      if (entry.letter != '\0') options += std::string("-") + entry.letter + " ";
      options += "--" + std::string(entry.name) + " ";
    }
    script += "    " + std::string(command->name) + ") options='" + options + "--help' ;;\n";
  }
  script +=
      "    *) return 0 ;;\n"
      "  esac\n"
      "  local choices=\n"
      "  case \"${COMP_WORDS[1]} ${COMP_WORDS[COMP_CWORD-1]}\" in\n";
  for (const command_def* command : commands) {
    for (const option_entry& entry : command->options) {
      if (entry.choices.empty()) continue;
      script += "    '" + std::string(command->name) + " --" + std::string(entry.name) + "') choices='" +
                std::string(entry.choices) + "' ;;\n";
    }
    for (const completion_words& words : command->completions) {
      script += "    '" + std::string(command->name) + " " + std::string(words.previous) + "') choices=$(" +
                words.lines + ") ;;\n";
    }
  }
  script +=
      "  esac\n"
      "  if [[ $cur == -* ]]; then\n"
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
