/*
 * Shows the seller profile or changes one key of it. Both actions go through run_profile, which
 * checks the words itself, as each action takes a different number of them. For set, the value is
 * tried on a blank profile before the lock is taken, then put into a copy of the real profile,
 * which is written back whole.
 */
#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/commands/shared_options.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/stop_signals.h"
#include "qalo-invoice/cli/suggest.h"
#include "qalo-invoice/seller/profile.h"

namespace qalo::invoice_tool {
namespace {

int run_profile(command_context& context);

// The profile is written whole under the lock; shown, it is only read.
lock_need profile_lock(const command_args& args) {
  // Runs on the words as typed, before run_profile has checked them, so it must cope with none at
  // all. No words mean show, and that takes no lock.
  return !args.positional.empty() && args.positional.front() == "set" ? lock_need::exclusive : lock_need::none;
}

// What the completion offers: the action, the key after set, and the
// values of a key that takes a fixed few.
std::vector<positional_choices> profile_words() {
  std::string keys;
  for (std::string_view key : profile_keys()) keys += (keys.empty() ? "" : " ") + std::string(key);
  // Each item pairs the words already typed with the space-separated words to offer next.
  std::vector<positional_choices> words = {{{}, "show set"}, {{"set"}, keys}};
  for (std::string_view key : profile_keys()) {
    // Keys that take free text have no choices and get no item.
    if (!profile_key_choices(key).empty()) words.push_back({{"set", std::string(key)}, std::string(profile_key_choices(key))});
  }
  return words;
}

}  // namespace

const command_def& profile_command() {
  static const command_def command = [] {
    command_def c;
    c.name = "profile";
    c.summary = "show or change the seller profile";
    c.usage = "[--home HOME] [show | set KEY VALUE]";
    c.description = "Shows the seller profile HOME/invoice/profile, one 'key = value' a line,\n"
        "or sets one key, checked first (a refused value: one line, status 2,\n"
        "nothing changed), and writes the file whole under the home's lock.\n";
    c.options = {home_option_entry()};
    c.run = run_profile;
    c.needs.home = true;
    // The lock depends on the action, so it is given as a function rather than a fixed need.
    c.needs.lock_by = profile_lock;
    c.needs.profile = true;
    c.positionals = profile_words();
    // The words of each action are its own to tell.
    c.arguments.name = "ACTION";
    // In effect no limit, so that surplus words reach run_profile, which words the complaint for
    // each action.
    c.arguments.most = SIZE_MAX;
    return c;
  }();
  return command;
}

namespace {

int run_profile(command_context& context) {
  std::ostream& out = context.out;
  std::vector<std::string> problems = context.usage_problems();
  const std::vector<std::string>& words = context.args<command_args>().positional;
  const std::string action = words.empty() ? "show" : words.front();
  if (action == "show") {
    if (words.size() > 1) problems.push_back("unexpected argument " + quoted_value(words[1]));
  } else if (action == "set") {
    // Three words: set itself, the key and the value.
    if (words.size() != 3) problems.emplace_back("'profile set' takes KEY VALUE");
  } else {
    const std::string near = nearest(action, {"show", "set"});
    problems.push_back("unknown action " + quoted_value(action) + " (use show or set)" +
                       (near.empty() ? "" : "; did you mean " + quoted_value(near) + "?"));
  }
  // A refused value is refused before the home is touched.
  const std::optional<int> stopped = context.ready(problems, [&](need next) -> std::optional<int> {
    if (next != need::lock || action != "set") return std::nullopt;
    // A blank profile will do, as only the key and the value are being tried.
    seller_profile checked;
    const std::string refused = set_profile_value(checked, words[1], words[2]);
    return refused.empty() ? std::nullopt : std::optional<int>(context.refuse(refused));
  });
  if (stopped) return *stopped;

  if (action == "show") {
    for (std::string_view key : profile_keys()) out << key << " = " << profile_value(context.profile(), key) << '\n';
    return exit_ok;
  }
  // A copy, so the other keys are written back as they were read.
  seller_profile profile = context.profile();
  // The same key and value were accepted above, so the answer is not looked at again.
  set_profile_value(profile, words[1], words[2]);
  if (std::string failure = write_profile(context.paths().profile, profile); !failure.empty()) {
    return context.fail(failure);
  }
  return exit_ok;
}

}  // namespace
}  // namespace qalo::invoice_tool
