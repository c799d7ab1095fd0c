/*
 * Lists, shows, adds and changes the clients kept in the home. run_client checks the words and
 * options first, uses the book that context.clients() gives to answer list and show and to refuse
 * early, and for add and set passes a change to write_under_lock, which reads the book again,
 * applies the change and writes it. The options of add are derived from the table of client
 * fields, and client_of_options turns them back into field names, so the two directions have to
 * stay in step.
 */
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/option_names.h"
#include "qalo-invoice/cli/stop_signals.h"
#include "qalo-invoice/cli/suggest.h"
#include "qalo-invoice/commands/client_options.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/commands/shared_options.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/home/clients.h"

namespace qalo::invoice_tool {
namespace {

// The option every client added gives, and the one of its address lines.
constexpr std::string_view name_option = "name";
// Has to equal what option_name_of makes of addr1 to addr3, since client_of_options compares the
// given option with it to know when to number a line.
constexpr std::string_view addr_option = "addr";

// A list of pairs and not a map: the same option may come several times, and the order of the
// address lines is the order in which they were given.
struct client_args : command_args {
  std::vector<std::pair<std::string, std::string>> values;  // (option, value) of each value option given
};

// A value option of `client add`: its value is the client's `field`; the
// address lines are addr1.. in the order given.
option_entry value_option(std::string_view name, std::string_view value, std::string help, int max_count = 1) {
  // The setter stores the value unchecked and returns an empty string, meaning no problem;
  // client_of_options checks it later, when the field it belongs to is known.
  option_entry option = option_of(name, value, std::move(help),
                                  [](command_args& args, std::string_view given_name, const std::string& given) {
                                    static_cast<client_args&>(args).values.emplace_back(std::string(given_name), given);
                                    return std::string();
                                  });
  option.max_count = max_count;
  return option;
}

// The option of a client's field: "vat_number" -> "vat-number", "addr2" ->
// "addr".
std::string option_name_of(std::string_view field) {
  // Trailing digits are dropped whatever they mean, so a field whose name ends in a number for
  // another reason would lose it here too.
  std::string option(field);
  while (!option.empty() && option.back() >= '0' && option.back() <= '9') option.pop_back();
  return option_name_of_key(option);
}

// --home, then one value option per client field, fields sharing an option
// (the address lines) making it one given as often as they are.
std::vector<option_entry> client_options() {
  // Static, so that string views into these names, which value_option takes, stay valid after the
  // function returns.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const client_field_text& field : client_field_texts()) all.push_back(option_name_of(field.name));
    return all;
  }();
  std::vector<option_entry> all = {home_option_entry()};
  const std::vector<client_field_text>& fields = client_field_texts();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Looks at the field just before and no further, so fields sharing an option have to stand
    // next to each other in the table. With addr1, addr2 and addr3 in a row, the first adds the
    // option with a max_count of 1 and the other two raise it to 3; the help text is that of the
    // first.
    if (i > 0 && names[i] == names[i - 1]) {
      ++all.back().max_count;
      continue;
    }
    all.push_back(value_option(names[i], fields[i].value_name, "add: " + std::string(fields[i].help)));
  }
  return all;
}

int run_client(command_context& context);

}  // namespace

const command_def& client_command() {
  static const command_def command = [] {
    command_def c;
    c.name = "client";
    c.summary = "add, show, list or change the clients of the home";
    c.usage = "[--home HOME] [list | show KEY | add KEY --name N [OPTION]... | set KEY FIELD VALUE]";
    c.description = "Keeps the clients of HOME/invoice/clients, each under its KEY, which\n"
        "'qalo-invoice issue --client KEY' and a batch's client column issue\n"
        "with. 'list' (the default) prints each client's key, a tab and its name;\n"
        "'show KEY' prints the client as the file holds it; 'add KEY' adds a\n"
        "client, its values given by the options below; 'set KEY FIELD VALUE'\n"
        "changes one value (FIELD: name, addr1..addr3, town, postcode, country,\n"
        "vat_number, company_number, email, peppol, einvoice_syntax, payment_days,\n"
        "buyer_ref; an empty VALUE clears it). A KEY is 1 to 40 of a-z, 0-9, '-' and '_',\n"
        "starting with a letter or digit. Every value is checked first; a refused\n"
        "one ends the command with status 2 and the file unchanged. The file is\n"
        "written whole, under the home's lock.\n";
    c.options = client_options();
    c.run = run_client;
    c.needs.home = true;
    c.needs.clients = true;
    c.make_args = args_of<client_args>();
    // The words of each action are its own to tell.
    c.arguments.name = "ACTION";
    // No upper limit here, as the count depends on the action: check_words refuses a wrong one
    // before run_client reads words[2] and words[3].
    c.arguments.most = SIZE_MAX;
    c.completions = {{"client", "printf '%s\\n' add list set show"}, client_key_words("show"), client_key_words("set")};
    return c;
  }();
  return command;
}

namespace {

// The client of `args`' options, its key `key`; each refused value is
// added to `problems`, named by its option.
client_entry client_of_options(const client_args& args, const std::string& key, std::vector<std::string>& problems) {
  client_entry client;
  client.key = key;
  int address_lines = 0;
  bool named = false;
  for (const auto& [option, value] : args.values) {
    // Two --addr options become addr1 and addr2, by a count kept over the loop. Other options go
    // back to their field by key_of_option, as "vat-number" to "vat_number".
    const std::string field = option == addr_option ? "addr" + std::to_string(++address_lines) : key_of_option(option);
    // Set before the value is checked, so a --name whose value is refused is reported for that and
    // not as missing too.
    named = named || option == name_option;
    if (std::string refused = set_client_value(client, field, value); !refused.empty()) {
      // Relies on the refusal starting with the field's name, which is cut off and replaced by the
      // option: for addr2 the first five characters go and "--addr" takes their place.
      problems.push_back("--" + option + refused.substr(field.size()));
    }
  }
  if (!named) problems.emplace_back("missing --name");
  return client;
}

// The problems of the command line's words for `action`.
void check_words(const std::string& action, const std::vector<std::string>& words, const client_args& args,
                 std::vector<std::string>& problems) {
  // The counts include the action itself: show KEY is 2 words, set KEY FIELD VALUE is 4. An
  // unknown action gets 4 as well, but returns below before the number is used.
  const std::size_t wanted = action == "list" ? 1 : action == "show" || action == "add" ? 2 : 4;
  if (action != "list" && action != "show" && action != "add" && action != "set") {
    problems.push_back("unknown action " + quoted_value(action) + " (use list, show, add or set)");
    return;
  }
  // No action at all is 'list'.
  if (std::max<std::size_t>(words.size(), 1) != wanted) {
    const char* takes = action == "list" ? "nothing more" : action == "set" ? "KEY FIELD VALUE" : "KEY";
    problems.push_back("'client " + action + "' takes " + takes);
  }
  if (action != "add" && !args.values.empty()) {
    problems.push_back("--" + args.values.front().first + ": only for 'client add'");
  }
}

// Writes `book` under the home's lock, read again there: `change` makes its
// change of what the file holds then, or refuses it.
int write_under_lock(command_context& context, const std::function<std::string(client_book&)>& change) {
  // Returns the exit status of the command. The change returns an empty string when made, else the
  // reason, which ends with exit_usage and nothing written.
  if (!context.lock(lock_mode::exclusive)) return failure_status();
  // The book run_client looked at earlier may be out of date by now; changing that copy and
  // writing it whole would drop what another run wrote in between.
  std::optional<client_book> book = read_home_clients(context);
  if (!book) return exit_failed;
  if (std::string refused = change(*book); !refused.empty()) {
    report(context.err, refused);
    return exit_usage;
  }
  if (std::string failure = context.store().write_clients(*book); !failure.empty()) {
    return context.fail(failure);
  }
  return exit_ok;
}

std::string already_given(const std::string& key) {
  return "client " + quoted_value(key) + " exists already ('qalo-invoice client set " + key + " FIELD VALUE' changes it)";
}

// Problems found without the home are gathered and reported together by the first context.ready.
// For add a second call reports what needs the key, the values and the book.
int run_client(command_context& context) {
  const client_args& args = context.args<client_args>();
  std::ostream& out = context.out;
  std::ostream& err = context.err;
  std::vector<std::string> problems = context.usage_problems();
  const std::vector<std::string>& words = args.positional;
  const std::string action = words.empty() ? "list" : words.front();
  // Has to come before the words are indexed: a count that passes here is what makes words[1] to
  // words[3] exist for the actions that read them.
  check_words(action, words, args, problems);
  const std::string key = words.size() > 1 ? words[1] : "";
  if (auto status = context.ready(problems)) return *status;

  const client_book& book = context.clients();
  if (action == "list") {
    for (const client_entry& client : book.clients) out << client.key << '\t' << client.name << '\n';
    return exit_ok;
  }
  if (action == "add") {
    if (std::string bad = check_client_key(key); !bad.empty()) problems.push_back(bad);
    const client_entry client = client_of_options(args, key, problems);
    if (book.find(key) != nullptr) problems.push_back(already_given(key));
    if (auto status = context.ready(problems)) return *status;
    return write_under_lock(context, [&client](client_book& now) {
      // Looked up again although checked above, since another run may have added the same key
      // before the lock was taken; without this the key would stand twice in the file.
      if (now.find(client.key) != nullptr) return already_given(client.key);
      now.clients.push_back(client);
      return std::string();
    });
  }

  // show and set name a client there is.
  if (book.find(key) == nullptr) {
    // A key that breaks the rules for keys is told so; one that is well formed but absent gets the
    // message of unknown_client.
    report(err, check_client_key(key).empty() ? unknown_client(book, key) : check_client_key(key));
    return exit_usage;
  }
  if (action == "show") {
    out << format_client(*book.find(key));
    return exit_ok;
  }
  const std::string& field = words[2];
  const std::string& value = words[3];
  const std::vector<std::string_view>& fields = client_fields();
  // Checked here and not left to set_client_value, so that a mistyped field can be answered with
  // the nearest known name.
  if (std::find(fields.begin(), fields.end(), field) == fields.end()) {
    const std::string near = nearest(field, fields);
    report(err, "unknown field " + quoted_value(field) + (near.empty() ? "" : " (did you mean " + quoted_value(near) + "?)"));
    return exit_usage;
  }
  // The value is tried on an empty client first, so that a bad one is refused without waiting for
  // the lock or touching the file.
  client_entry checked;
  if (std::string refused = set_client_value(checked, field, value); !refused.empty()) {
    report(err, refused);
    return exit_usage;
  }
  // Captures by reference, which holds because write_under_lock calls the change before it
  // returns. The client is looked up afresh in the book just read, as it may be gone since the
  // check above.
  return write_under_lock(context, [&](client_book& now) {
    client_entry* client = now.find(key);
    if (client == nullptr) return unknown_client(now, key);
    return set_client_value(*client, field, value);
  });
}

}  // namespace
}  // namespace qalo::invoice_tool
