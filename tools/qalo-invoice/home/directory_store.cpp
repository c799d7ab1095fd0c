/*
 * Carries out the store's operations on the files of one home by handing each to the function that
 * knows the file's format, with the paths kept in paths_. No method here calls lock() itself, so a
 * caller that reads and then writes has to hold the lock across both. For payments,
 * read_payments() comes first, as its summary is what the other payment calls take. Appending to
 * the ledger is the one operation with steps of its own: it mends the tail, measures the file,
 * then writes the block.
 */
#include "qalo-invoice/home/directory_store.h"

#include <utility>

#include "qalo-invoice/home/cut_off_line.h"
#include "qalo-invoice/home/home_ledger.h"
#include "qalo-invoice/home/ledger_block.h"
#include "qalo-invoice/home/library_statics.h"
#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {
namespace {

// The directory's flock() held.
struct held_lock : store_lock {
  explicit held_lock(std::unique_ptr<home_lock> held) : lock(std::move(held)) {}
  std::unique_ptr<home_lock> lock;
};

// Keeps three outcomes apart: an error stays an error, a null home_lock becomes a null store_lock
// in a successful result, and a held one is wrapped. Callers must therefore test the pointer as
// well as ok().
result<std::unique_ptr<store_lock>> held(result<std::unique_ptr<home_lock>> taken) {
  if (!taken.ok()) return failed{taken.error()};
  if (!taken.value()) return std::unique_ptr<store_lock>{};
  return std::unique_ptr<store_lock>(std::make_unique<held_lock>(std::move(taken).value()));
}

}  // namespace

directory_store::directory_store(home_paths paths) : paths_(std::move(paths)) {}

std::string directory_store::name_of(store_part part) const {
  switch (part) {
    case store_part::ledger: return paths_.ledger;
    case store_part::payments: return paths_.payments;
    case store_part::clients: return paths_.clients;
  }
  // Reached only by a part that has no case above.
  return paths_.invoice;
}

result<std::unique_ptr<store_lock>> directory_store::lock(lock_mode mode, const lock_wait& wait) {
  return held(lock_home(paths_, mode, wait));
}

result<std::unique_ptr<store_lock>> directory_store::try_lock(lock_mode mode) {
  return held(try_lock_home(paths_, mode));
}

result<std::uint64_t> directory_store::read_counter() const {
  // The qualifier is needed: inside the class the bare name finds the member, not the free
  // function.
  const std::optional<std::uint64_t> counter = invoice_tool::read_counter(paths_);
  if (!counter) return failed{paths_.counter + " cannot be read"};
  return *counter;
}

std::string directory_store::set_counter(std::uint64_t value) { return write_counter(paths_, value); }

result<appended_block> directory_store::append_entries(const std::vector<issued_invoice>& entries) {
  result<std::optional<unterminated_line>> last = read_unterminated_line(paths_.ledger);
  if (!last.ok()) return failed{last.error()};
  // Only a last line without its line end can be torn, so a whole ledger
  // (each block the issuer appends leaves one) needs no look at the counter.
  // A torn tail ended as it is would stay a damaged line for good.
  if (last.value()) {
    result<std::optional<unterminated_line>> tail = torn_tail();
    if (!tail.ok()) return failed{tail.error()};
    if (tail.value()) {
      if (std::string failure = repair_tail(*tail.value()); !failure.empty()) return failed{failure};
      // Cut back to the line end before it, or to nothing.
      last = std::optional<unterminated_line>{};
    }
  }
  step("tail repaired");
  // The size is taken after the repair because a cut moves the end of the file, and the block's
  // offsets count from it. Take a ledger of 500 bytes whose unended last line starts at 450: if
  // that line is torn it is cut and the size is 450; if it is kept the size stays 500 and the
  // block is told that the last line still needs its end.
  result<file_facts> facts = file_status(paths_.ledger);
  if (!facts.ok()) return failed{facts.error()};
  ledger_block block(facts.value().size, !last.value());
  for (const issued_invoice& entry : entries) block.add(entry.record.id, entry_line(entry));
  appended_block appended;
  // Set before the early return, so that even an empty list of entries gives a block with its
  // starting point. The tail has been repaired by then in either case.
  appended.before = block.from();
  if (block.empty()) return appended;
  if (std::string failure = append_block(paths_.ledger, block); !failure.empty()) return failed{failure};
  step("block written");
  appended.places = block.places();
  return appended;
}

std::string directory_store::cut_entries(const appended_block& block) {
  return cut_block(paths_.ledger, block.before);
}

result<ledger_summary> directory_store::read_entries(const entry_visitor& on_entry) const {
  return read_home_ledger(paths_, on_entry);
}

result<ledger_index> directory_store::index_entries() const { return index_ledger(paths_.ledger); }

result<issued_invoice> directory_store::entry_at(const ledger_place& place) const {
  return invoice_tool::entry_at(paths_.ledger, place.offset);
}

result<std::optional<unterminated_line>> directory_store::torn_tail() const { return home_cut_off_line(paths_); }

std::string directory_store::repair_tail(const unterminated_line& tail) { return remove_cut_off_line(paths_, tail); }

// Adds the line end without asking whether the line is torn, so a torn tail has to be repaired
// first or it becomes a damaged line. A ledger that already ends whole, or is empty, is not
// written to.
std::string directory_store::end_last_entry() {
  result<std::optional<unterminated_line>> last = read_unterminated_line(paths_.ledger);
  if (!last.ok()) return last.error();
  return last.value() ? append_whole(paths_.ledger, "\n") : "";
}

result<payments_summary> directory_store::read_payments(const payment_visitor& on_payment,
                                                        const payment_visitor& on_refund) const {
  return invoice_tool::read_payments(paths_.payments, on_payment, on_refund);
}

std::string directory_store::read_events(const payments_summary& summary, const event_visitor& on_event) const {
  return read_sound_events(paths_.payments, summary, on_event);
}

result<std::uint64_t> directory_store::next_event_id(const payments_summary& summary) const {
  return invoice_tool::next_event_id(paths_.payments, summary);
}

std::string directory_store::append_payment(const payments_summary& summary, const payment_event& event) {
  return invoice_tool::append_payment(paths_.payments, summary, event);
}

// Unlike the ledger's torn tail, an unfinished payment line is not cut away: torn_line_close is
// appended after it, and its bytes stay in the file.
std::string directory_store::close_torn_payment() {
  result<std::optional<unterminated_line>> last = read_unterminated_line(paths_.payments);
  if (!last.ok()) return last.error();
  return last.value() ? append_whole(paths_.payments, torn_line_close) : "";
}

result<client_book> directory_store::load_clients() const { return load_home_clients(paths_.clients); }

std::string directory_store::write_clients(const client_book& book) {
  return invoice_tool::write_clients(paths_.clients, book);
}

std::string directory_store::store_snapshots(const render_source& source) {
  return invoice_tool::store_snapshots(paths_, source);
}

result<render_source> directory_store::read_snapshots(const std::string& profile_hash,
                                                      const std::string& template_hash) const {
  return stored_snapshots(paths_, profile_hash, template_hash);
}

void directory_store::on_step(std::function<void(std::string_view step)> hook) { on_step_ = std::move(hook); }

void directory_store::step(std::string_view name) const {
  // Calling an empty std::function throws, so this test lets the store work without a hook.
  if (on_step_) on_step_(name);
}

// Stops at the first failure and leaves the files made before it in place; a second run then
// reports those as not created and goes on to the rest. `on_file` is called untested, so it must
// not be empty.
std::string make_home_files(const home_paths& paths, std::string_view template_svg,
                            const std::function<void(const std::string& path, bool created)>& on_file) {
  // The pairs only refer to the caller's strings, which is enough because they are used within
  // this call.
  const std::pair<const std::string&, std::string_view> files[] = {
      {paths.counter, "0"}, {paths.template_svg, template_svg}, {paths.ledger, ""}};
  for (const auto& [path, content] : files) {
    result<create_outcome> made = create_file_once(path, content);
    if (!made.ok()) return made.error();
    on_file(path, made.value() == create_outcome::created);
  }
  return "";
}

}  // namespace qalo::invoice_tool
