/*
 * Prints the seller profile, or changes one key by loading the file, altering the value in memory
 * and writing it back. Both actions share the argument checks at the top, and showing then only
 * reads, without taking the lock. Setting tries the value on a blank profile first, then holds the
 * home's lock from before the load until after the write, so that the change is made to the
 * current file.
 */
#include "qalo-invoice/command_line.h"
#include "qalo-invoice/command.h"
#include "qalo-invoice/exit_status.h"
#include "qalo-invoice/home_lock.h"
#include "qalo-invoice/messages.h"
#include "qalo-invoice/profile.h"
#include "qalo-invoice/stop_signals.h"

namespace qalo::invoice_tool {
namespace {

int run_profile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace

const command_def& profile_command() {
  static const command_def command{
      "profile",
      "show or change the seller profile",
      "[--home HOME] [show | set KEY VALUE]",
      "Shows the seller profile HOME/invoice/profile, one 'key = value' a line,\n"
      "or sets one key, checked first (a refused value: one line, status 2,\n"
      "nothing changed), and writes the file whole under the home's lock.\n",
      {home_option_entry()},
      "",
      run_profile,
  };
  return command;
}

namespace {

int run_profile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  parsed_options options;
  if (auto status = parse_command_line(profile_command(), args, out, err, options)) return *status;
  std::vector<std::string> problems;
  std::string home = home_option(options, problems);
  const std::vector<std::string>& words = options.positional;
  const std::string action = words.empty() ? "show" : words.front();
  if (action == "show") {
    if (words.size() > 1) problems.push_back("unexpected argument '" + words[1] + "'");
  } else if (action == "set") {
    // The count includes "set" itself. The uses of words[1] and words[2] further down rest on this
    // check.
    if (words.size() != 3) problems.emplace_back("'profile set' takes KEY VALUE");
  } else {
    problems.push_back("unknown action '" + action + "' (use show or set)");
  }
  if (!problems.empty()) return usage_error(err, "profile", problems);

  seller_profile profile;
  if (action == "show") {
    if (std::string failure = load_home_profile(home, profile); !failure.empty()) {
      report(err, failure);
      return exit_failed;
    }
    for (std::string_view key : profile_keys()) out << key << " = " << profile_value(profile, key) << '\n';
    out << std::flush;
    // Even a profile that loaded well ends in failure when output_ok finds that the output did not
    // go through.
    return output_ok(out, err) ? exit_ok : exit_failed;
  }

  // A refused value is refused before the home is touched.
  seller_profile checked;
  // `checked` is a scratch profile that is never written; it only tells whether the key and value
  // are accepted.
  if (std::string refused = set_profile_value(checked, words[1], words[2]); !refused.empty()) {
    report(err, refused);
    return exit_usage;
  }
  // Held until the function returns, so it covers both the load and the write.
  home_lock lock(home, err);
  if (!lock.ok()) {
    report(err, lock.error());
    return exit_failed;
  }
  // Loaded only under the lock: a copy read earlier could be out of date, and writing it would put
  // back old values of the other keys.
  if (std::string failure = load_home_profile(home, profile); !failure.empty()) {
    report(err, failure);
    return exit_failed;
  }
  set_profile_value(profile, words[1], words[2]);
  if (std::string failure = write_profile(profile_path(home + "/invoice"), profile); !failure.empty()) {
    report(err, failure);
    return exit_failed;
  }
  return exit_ok;
}

}  // namespace
}  // namespace qalo::invoice_tool
