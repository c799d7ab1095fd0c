#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/input/environment.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/install_dirs.h"
#include "qalo-invoice/cli/option_names.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/issue/issuing.h"
#include "qalo-invoice/home/directory_store.h"
#include "qalo-invoice/home/library_statics.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/stop_signals.h"
#include "qalo-invoice/page/library_template.h"
#include "qalo-invoice/seller/profile.h"
#include "qalo-invoice/page/tool_template.h"

namespace qalo::invoice_tool {
namespace {

struct init_args : command_args {
  std::optional<std::string> profile_file;                     // --profile FILE
  bool library_template = false;                               // --library-template
  std::vector<std::pair<std::string_view, std::string>> keys;  // each --KEY VALUE, in the keys' order
};

// One option per profile key, and --profile FILE.
std::vector<option_entry> init_options() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (std::string_view key : profile_keys()) all.push_back(option_name_of_key(key));
    return all;
  }();
  std::vector<option_entry> all = {
      option_of("profile", "FILE", "the seller profile to start from", to_field(&init_args::profile_file)),
      option_of("library-template", "", "write the invoice library's own template, not the tool's",
                to_field(&init_args::library_template))};
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string_view key = profile_keys()[i];
    option_entry option = option_of(names[i], "VALUE", "the profile's value of this key",
                                    [key](command_args& args, std::string_view, const std::string& value) {
                                      static_cast<init_args&>(args).keys.emplace_back(key, value);
                                      return std::string();
                                    });
    option.choices = profile_key_choices(key);
    all.push_back(std::move(option));
  }
  return all;
}

// The text of --profile FILE, read once ('-': standard input, which can
// be read only once) and named as its problems name it.
struct profile_file {
  std::string text;
  std::string name;
};

// The --profile file. Fails with why it could not be read.
result<profile_file> read_profile_file(const std::string& path) {
  result<std::string> text = path == "-" ? read_standard_input() : read_whole_file(path);
  if (!text.ok()) return failed{text.error()};
  profile_file file;
  file.text = std::move(text).value();
  file.name = path == "-" ? "standard input" : path;
  return file;
}

// The profile the options ask for, laid over `profile`: the file of
// --profile first, then each key's option. Problems, one line each.
std::vector<std::string> given_profile(const init_args& args, const std::optional<profile_file>& file,
                                       seller_profile& profile, bool& any) {
  std::vector<std::string> problems;
  any = false;
  if (file) {
    any = true;
    profile = seller_profile{};
    if (std::string failure = parse_profile(file->text, file->name, profile); !failure.empty()) {
      problems.push_back(failure);
    }
  }
  for (const auto& [key, value] : args.keys) {
    any = true;
    if (std::string refused = set_profile_value(profile, key, value); !refused.empty()) {
      problems.push_back("--" + option_name_of_key(key) + ": " + refused);
    }
  }
  return problems;
}

int run_init(command_context& context);

}  // namespace

const command_def& init_command() {
  static const command_def command = [] {
    command_def c;
    c.name = "init";
    c.summary = "set up HOME/invoice: counter, template, ledger, profile";
    c.usage = "[HOME]";
    c.description = "Sets up the invoice home HOME/invoice: the directory, the counter lastiid\n"
        "holding 0, the default template.svg and an empty ledger. Each is created\n"
        "only when missing; what is there is kept, and the output says so. HOME\n"
        "defaults to $" + std::string(home_variable) + ".\n"
        "\n"
        "The seller profile HOME/invoice/profile is made from the defaults, or\n"
        "from --profile FILE, with each --KEY VALUE laid over it: one option per\n"
        "profile key, '_' written '-' (--trading-name, --address-line1,\n"
        "--vat-number, --sort-code, ...). Given to a home that has a profile,\n"
        "they change it. A refused value ends init with status 2 before anything\n"
        "is written. Every key and its form are described in\n" +
        doc_directory() + "/seller-profile.md.\n"
        "\n"
        "The template is the tool's own, with the seller and payment blocks. A\n"
        "program that renders with the invoice library alone fills only the\n"
        "library's tokens and leaves the tool's in, which the converter refuses:\n"
        "for such a home, --library-template writes the library's own template.\n";
    c.options = init_options();
    c.run = run_init;
    c.list_options = false;
    // The home is init's argument, made before its lock is taken.
    c.needs.lock = lock_need::exclusive;
    c.needs.profile = true;
    c.make_args = args_of<init_args>();
    c.arguments.name = "HOME";
    c.arguments.most = 1;
    c.arguments.extra = positional_args::too_many::more_than_one;
    return c;
  }();
  return command;
}

namespace {

int run_init(command_context& context) {
  const init_args& args = context.args<init_args>();
  std::ostream& out = context.out;
  std::ostream& err = context.err;
  if (std::vector<std::string> wrong = context.argument_problems(); !wrong.empty()) return context.bad_usage(wrong);
  std::string home = args.positional.empty() ? home_from_environment() : args.positional.front();
  if (home.empty()) return context.bad_usage({std::string("missing HOME (or ") + home_variable + ")"});
  // The values given are checked against the defaults first, so that a
  // refused one stops init before any file is made.
  std::vector<std::string> problems;
  std::optional<profile_file> file;
  if (args.profile_file) {
    result<profile_file> read = read_profile_file(*args.profile_file);
    if (read.ok()) {
      file = std::move(read).value();
    } else {
      problems.push_back(read.error());
    }
  }
  seller_profile checked;
  bool profile_given = false;
  std::vector<std::string> given = given_profile(args, file, checked, profile_given);
  problems.insert(problems.end(), given.begin(), given.end());
  const std::optional<int> stopped = context.ready(problems, [&](need next) -> std::optional<int> {
    if (next == need::lock) {
      context.use_home(home);
      std::string failure = make_directories(context.paths().invoice);
      if (!failure.empty()) return context.fail(failure);
    }
    // Another run may be issuing from this home: its files are made or kept
    // only while no one else writes there. The counter holds plain digits
    // without a line end, as the library itself writes it.
    if (next == need::profile) {
      std::string failure = make_home_files(context.paths(), args.library_template ? library_template() : tool_template(),
                                            [&out](const std::string& path, bool created) {
                                              out << (created ? "created " + path : "kept " + path + " (it exists)")
                                                  << '\n';
                                            });
      if (!failure.empty()) return context.fail(failure);
    }
    return std::nullopt;
  });
  if (stopped) return *stopped;
  // The profile: made from what was given, or the given values laid over
  // the one the home has.
  const home_paths& paths = context.paths();
  const std::string& profile_file = paths.profile;
  seller_profile profile = context.profile();
  const bool profile_exists = entry_at(profile_file);
  std::string profile_failure;
  if (profile_given) {
    std::vector<std::string> refused = given_profile(args, file, profile, profile_given);
    if (!refused.empty()) profile_failure = refused.front();
  }
  if (profile_failure.empty() && (profile_given || !profile_exists)) {
    profile_failure = write_profile(profile_file, profile);
  }
  if (!profile_failure.empty()) return context.fail(profile_failure);
  out << (!profile_exists ? "created " + profile_file
          : profile_given ? "updated " + profile_file
                          : "kept " + profile_file + " (it exists)")
      << '\n' << std::flush;
  // What was kept must still be usable; the library says why when not.
  std::string diagnostics;
  bool ok = open_counter(paths, diagnostics);
  err << diagnostics << std::flush;
  if (!ok) report(err, repair_advice(paths));
  return ok ? exit_ok : exit_failed;
}

}  // namespace
}  // namespace qalo::invoice_tool
