#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qalo-invoice/home/clients.h"
#include "qalo-invoice/home/home_lock.h"
#include "qalo-invoice/home/issued_snapshots.h"
#include "qalo-invoice/home/ledger_index.h"
#include "qalo-invoice/home/ledger_scan.h"
#include "qalo-invoice/home/payments.h"

// What an invoice home holds, behind one interface, so that a home can be
// kept elsewhere than in the files of a directory: the counter of numbers
// given out, the ledger of issued entries, the payments events, the client
// book and the snapshots of what invoices were issued with. The seller
// profile and template the user edits, and the outbox with the files
// rendered into it, are not the store's: they are the user's files and
// the outputs, and the commands reach them by path (home_paths.h).
//
// The contract every store keeps, and its callers may rely on:
// - The lock. lock() holds the home in a mode for as long as the returned
//   object lives: exclusive excludes every other holder, shared only an
//   exclusive one, whether the other is in another process or holds it
//   through another store of the same home. A holder that dies lets go of
//   it. Every change below is made by a caller holding the lock exclusive
//   (the store does not check it); reads need no lock.
// - Changes. Each is all or nothing, except where its operation says how
//   an append stopped part-way reads. When one returns success it is
//   durable: it outlasts a kill of the process and a crash of the machine.
//   A crash before it returns leaves the state before it or the state
//   after it (or what its operation says), and the next opener reads that
//   state as it is, with no recovery to run first.
// - Readers. A reader without the lock sees every change either not at all
//   or as it is once made; of an append, the entries of a prefix of the
//   block, in order, each whole. A reader holding the lock shared sees a
//   home no one changes. A read that fails changes nothing.
// - The ledger is only ever appended to; cut_entries() takes back only the
//   block appended last, while the lock taken for it is still held. An
//   entry keeps its place for as long as it is there.
// - Numbering is made of two changes: the block's entries are appended
//   with the numbers past the counter, then the counter is set past them.
//   A crash between the two leaves entries that the counter does not
//   cover: every reader reads them as issued (their numbers were given out
//   as far as the home can tell), and the next numbering sets the counter
//   up to the highest number the ledger names before it counts.
//
// What is the directory home's own (directory_store.h): places are byte
// offsets of lines in HOME/invoice/ledger; a block is one write, which a
// kill can stop part-way, leaving the whole lines of a prefix of the block
// and a last line cut off without its line end (the torn tail, see
// torn_tail()); the counter is the invoice library's lastiid, which the
// library's close() and close_all() write too when they number records:
// the issuer numbers through the library, so a numbering's counter write
// is the library's, made while the store's lock is held, and the store's
// read_counter() and set_counter() read and write the same file in the
// library's format, so that either reads what the other wrote; the lock
// is a flock() of HOME/invoice (home_lock.h). A store on a database makes an append one transaction, so
// that it leaves nothing of a block or all of it and has no torn tail; its
// counter is a row or a sequence, its lock an advisory lock of a session
// kept open for as long as the lock object lives.
namespace qalo::invoice_tool {

// The home held in one mode by a store's lock(), until the object goes.
class store_lock {
 public:
  virtual ~store_lock() = default;
};

// Where the entries of a block appended went, in the order given, and where
// the ledger stood before it, which only cut_entries() reads.
struct appended_block {
  std::vector<ledger_place> places;
  std::uint64_t before = 0;
};

// Is handed each entry of the ledger with its line (1 for the first).
using entry_visitor = std::function<void(std::size_t line, issued_invoice& entry)>;

// The parts of the home that messages name.
enum class store_part { ledger, payments, clients };

class home_store {
 public:
  virtual ~home_store() = default;

  // How the tool's messages name `part` to the user, so that one can find
  // it: for the directory home, its file's path.
  virtual std::string name_of(store_part part) const = 0;

  // Waits for the lock in `mode` and returns it held, telling a long wait
  // through `wait` as lock_home() does; a stop signal ends the wait with
  // nothing held (lock_home()'s failure). Fails with why it cannot be
  // taken.
  virtual result<std::unique_ptr<store_lock>> lock(lock_mode mode, const lock_wait& wait) = 0;
  // lock() without waiting: a null lock, and nothing held, while another
  // holds it in a mode that excludes `mode`.
  virtual result<std::unique_ptr<store_lock>> try_lock(lock_mode mode) = 0;

  // How many numbers the home has given out. Fails when it does not read
  // (the directory home: "PATH cannot be read"); nothing then can be told
  // of a torn tail.
  virtual result<std::uint64_t> read_counter() const = 0;
  // Sets the counter to `value`, all or nothing, durable when it returns.
  // Exclusive lock. It only ever goes up past numbers in the ledger, as
  // numbering and bringing it up to the ledger set it: set lower, it would
  // give numbers out twice.
  virtual std::string set_counter(std::uint64_t value) = 0;

  // Appends the entries, numbered, as one block after the ledger's last
  // entry, and returns where each went; durable when it returns. A torn tail
  // there is repaired first, and a last line that lost only its line end is
  // ended first. A crash before it returns leaves nothing of the block,
  // all of it, or (the directory home) the whole entries of a prefix of it
  // and a torn tail, which readers read as absent. A failure leaves nothing
  // of the block. Exclusive lock. `on_step`'s hook is told of each step.
  virtual result<appended_block> append_entries(const std::vector<issued_invoice>& entries) = 0;
  // Takes `block`, the last appended, back: afterwards the ledger reads as
  // before it. Exclusive lock, held since the append. A crash before it
  // returns leaves the block whole or gone; "" or why it failed, the block
  // then left whole.
  virtual std::string cut_entries(const appended_block& block) = 0;
  // Reads the ledger from its first entry on in the order appended, handing
  // each entry to `on_entry`, and returns what read_home_ledger() gives of
  // it: damaged lines, word problems, the numbers named and the highest, and
  // a torn tail (cut_off) read as absent. Fails when the ledger cannot be
  // read; a missing ledger is no home.
  virtual result<ledger_summary> read_entries(const entry_visitor& on_entry) const = 0;
  // What numbering and resuming a batch keep of the ledger (ledger_index):
  // the numbers its entries and damaged lines name, the highest, and the
  // place of the last entry of each batch line. Fails when the ledger
  // cannot be read; a missing ledger indexes as empty.
  virtual result<ledger_index> index_entries() const = 0;
  // The entry at `place`, as append_entries() or the ledger's index gave
  // it. Fails when no entry is there.
  virtual result<issued_invoice> entry_at(const ledger_place& place) const = 0;
  // The ledger's torn tail: its last line when an append stopped part-way
  // left it without its line end and its number was not given out
  // (cut_off_line() by the counter). None when there is none, or the
  // counter does not read; always none for a store whose appends cannot
  // tear.
  virtual result<std::optional<unterminated_line>> torn_tail() const = 0;
  // Cuts `tail` (torn_tail()) off, when it is still the ledger's last line;
  // all or nothing, durable when it returns. Exclusive lock. "" or why not.
  virtual std::string repair_tail(const unterminated_line& tail) = 0;

  // Ends the ledger's last entry when it lost only its line end (check's
  // "the last line has no line end"), so that it stays one entry of its
  // own; all or nothing, durable when it returns. Exclusive lock. "" or why
  // not; always "" for a store whose appends cannot tear.
  virtual std::string end_last_entry() = 0;

  // Reads the payments events in order, as read_payments() does: each
  // payment to `on_payment` and each refund to `on_refund` (either may be
  // empty), with whether a reversal undid it. No payments yet reads as
  // none.
  virtual result<payments_summary> read_payments(const payment_visitor& on_payment,
                                                 const payment_visitor& on_refund) const = 0;
  // Hands each event `summary` (read_payments()) found sound to
  // `on_event`, in the order appended: payments, refunds and the reversals
  // of either, each once, as read_sound_events() does. The events the
  // summary read only: one appended since is not handed out, so that a
  // reader without the lock gets what the summary tells of, whatever is
  // appended meanwhile. A line the summary names with a problem or as
  // closed torn is left out, and so is an append stopped part-way (the
  // directory home: a last line cut short). "" or why the events could not
  // be read.
  virtual std::string read_events(const payments_summary& summary, const event_visitor& on_event) const = 0;
  // The id the next event gets, from `summary` (read_payments()) as
  // next_event_id() gives it; fails when none is left.
  virtual result<std::uint64_t> next_event_id(const payments_summary& summary) const = 0;
  // Appends `event` after the last event `summary` read, all or nothing,
  // durable when it returns. Exclusive lock, held since `summary` was
  // read. "" or why it failed.
  virtual std::string append_payment(const payments_summary& summary, const payment_event& event) = 0;

  // Closes the last payments event when an append stopped part-way left it
  // cut short (payments_summary::ends_with_line_end false), so that it is
  // never read nor joined to the next; the events are only ever appended
  // to, so it is closed, not cut back. Exclusive lock. "" or why not; always
  // "" for a store whose appends cannot tear.
  virtual std::string close_torn_payment() = 0;

  // The client book; none yet is an empty book.
  virtual result<client_book> load_clients() const = 0;
  // Replaces the client book with `book`, all or nothing, durable when it
  // returns. Exclusive lock. "" or why it failed.
  virtual std::string write_clients(const client_book& book) = 0;

  // Stores the profile and template of `source` under their hashes
  // (snapshot_tags()), each written once: one already stored must be the
  // same. All or nothing for each, durable when it returns; stored before
  // the entry naming them is appended. Exclusive lock. "" or why not.
  virtual std::string store_snapshots(const render_source& source) = 0;
  // The profile and template stored under `profile_hash` and
  // `template_hash`; fails when either is not there or not what its hash
  // says.
  virtual result<render_source> read_snapshots(const std::string& profile_hash,
                                               const std::string& template_hash) const = 0;

  // For tests of what a crash leaves: `hook` is called at each step of
  // append_entries() with its name, in order, so that a test can kill the
  // process there. Empty by default.
  virtual void on_step(std::function<void(std::string_view step)> hook) = 0;
};

}  // namespace qalo::invoice_tool
