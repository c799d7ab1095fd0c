/*
 * Serves the commands that take a client's key. Completion has the shell pick the section keys out
 * of the client file with sed, while the two readers go through the command context, which loads
 * and checks the file. A refusal is reported before nullopt is returned, so callers need only pass
 * on the status.
 */
#include "qalo-invoice/commands/client_options.h"

#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/input/environment.h"

namespace qalo::invoice_tool {

// The loop keeps assigning h, so the last --home typed wins; a file sed cannot open offers no
// words.
completion_words client_key_words(std::string_view previous) {
  // The sections' keys, as check_client_key() allows them, of the file the
  // tool would read.
  return {previous,
          std::string("h=$") + home_variable +
              "; for ((i = 2; i < COMP_CWORD; i++)); do [[ ${COMP_WORDS[i]} == --home ]] && "
              "h=${COMP_WORDS[i+1]}; done; sed -n "
              "'s/^[[:space:]]*\\[[[:space:]]*\\([a-z0-9][a-z0-9_-]*\\)[[:space:]]*\\][[:space:]]*$/\\1/p' "
              "\"$h/invoice/" + std::string(home_file_name(home_file_id::clients)) + "\" 2>/dev/null"};
}

std::optional<client_book> read_home_clients(command_context& context) {
  result<client_book> book = context.store().load_clients();
  if (!book.ok()) {
    context.fail(book.error());
    return std::nullopt;
  }
  return std::move(book).value();
}

std::optional<client_entry> find_home_client(command_context& context, const std::string& key, int& status) {
  status = exit_failed;
  const client_book* book = context.read_clients();
  if (book == nullptr) return std::nullopt;
  // The file is read by now, so a refusal from here on concerns the key. On success `status` still
  // holds exit_usage and means nothing.
  status = exit_usage;
  std::string refusal = check_client_key(key);
  const client_entry* client = refusal.empty() ? book->find(key) : nullptr;
  if (refusal.empty() && client == nullptr) refusal = unknown_client(*book, key);
  if (client == nullptr) {
    report(context.err, refusal);
    return std::nullopt;
  }
  return *client;
}

}  // namespace qalo::invoice_tool
