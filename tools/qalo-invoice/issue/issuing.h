#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/issue/einvoice_for.h"
#include "qalo-invoice/home/home_lock.h"
#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger_index.h"
#include "qalo-invoice/home/render_mode.h"
#include "qalo-invoice/seller/profile.h"
#include "qalo-invoice/issue/render_issued.h"

namespace qalo::invoice_tool {

// Opens the library on the home (open_counter()), printing its lines on
// `err`. On failure this adds "qalo-invoice: set up the invoice home with
// 'qalo-invoice init HOME'" and, when the home has a ledger, "qalo-invoice: "
// + repair_advice(), and returns false.
bool open_home(const home_paths& paths, std::ostream& err);

// "'qalo-invoice check --repair --home HOME' sets the counter from the
// ledger": the way out of an unreadable counter that gives out no number
// twice (setting it to 0 would).
std::string repair_advice(const home_paths& paths);

class home_store;
class store_lock;

// Gives out numbers from one invoice home for as long as it lives, holding
// the home's lock all that time. Its ledger, counter, snapshots and lock
// are the store's (home_store), which must outlive it; its paths are for
// what is not the store's: the library's counter file that open_home() and
// close() use (see store.h), the template it reads, the outbox it renders
// into and the room checked on that disk.
//
// start() takes the lock, loads the counter, reads the ledger, brings a
// counter that is behind the ledger's highest number up to it (reporting
// "qalo-invoice: counter brought up from A to B to match the ledger") and
// makes the home's checks (home_problems()), then reads the template the
// whole run renders with, so that its invoices all render from one
// template even if template.svg changes meanwhile. Nothing is counted when
// any of that fails; the reasons are written on `err` and start() returns
// false.
//
// issue() then numbers one filled record, in an order that a kill or a full
// disk at any moment leaves either no trace or a ledger line for the number:
// 1. the record's close_problems() and room for its line and its files
//    (room_problem() of files_room()) are checked, and before the run's
//    first number the seller profile and template it renders with are
//    stored as snapshots (store_snapshots()), once ("invoice not issued:
//    REASON");
// 2. its ledger entry, with the number it is about to get and the given
//    details, is appended (after a line end if the ledger's last line had
//    none) and flushed; a failure gives "invoice not issued: REASON";
// 3. close() numbers it and writes the counter; if that fails, the ledger
//    line is cut off again and the outcome is "invoice not issued: REASON";
// 4. it is rendered by render() with the seller `profile`; a failure gives
//    the library's lines and "invoice N is issued and in the ledger, but its
//    PDF was not made" (SVG with svg_only);
// 5. with an e-invoice syntax (set_einvoice()) that is not none, the
//    rendering also writes its e-invoice (render_issued()); a failure gives
//    "invoice N is issued and in the ledger, but its e-invoice was not
//    made: REASON".
// A record whose details name a syntax (einvoice) is made in that one
// instead of the run's. With such a syntax the ledger entry also keeps it,
// its form (einvoice_form_for()) and the buyer's country: the one given in
// the details, else the profile's. Every entry names the run's snapshots
// (profile_hash and template_hash, see snapshot_hashes_of()).
// number_all() makes steps 1 to 3 for a block of records at once, so that
// a block costs one ledger flush and one counter write: each record refused
// in step 1 is refused alone (and takes no number), the room for each
// checked beside that of the records before it and the `held` room of
// invoices numbered before and not yet rendered; the lines of the others
// go to the ledger in one append and one flush, then close_all() numbers
// them all with one counter write. A failure of the append refuses them all
// with its reason, and so does a refusal of close_all(), after the block's
// lines are cut off again. So a kill leaves of a block either nothing or
// all its ledger lines (start() then brings the counter up). Its outcome
// for a record is ok once it is numbered and in the ledger, with `number`,
// `path` and `room` set, and render() of its entry makes steps 4 and 5. render()
// may run in another process forked after number_all(). It renders any
// issued entry as its out says (mode_of()), so also one that an
// earlier run numbered: an entry of this run from the run's profile and
// template, any other from what its ledger line names (issued_source()).
// Every render() of a process reuses one staging directory (render_stage),
// removed when the issuer goes or, in a render worker, when the worker ends.
class issuer {
 public:
  issuer(home_store& store, home_paths paths, render_mode mode, seller_profile profile);
  ~issuer();

  // start() also refuses, saying why, when the outbox holds files of an
  // invoice past the counter that no ledger line names
  // (unrecorded_past_counter()): that number was given out already.
  bool start(std::ostream& err);
  // The e-invoices of this run; by default none.
  void set_einvoice(einvoice_syntax syntax) { einvoice_ = syntax; }
  // `details` holds what the entry keeps beside the record (its record is
  // not used).
  invoice_outcome issue(qalo::bz::invoice& record, const issued_invoice& details = {});

  // A filled record to number, with its details (whose record is not used).
  struct to_number {
    qalo::bz::invoice record;
    issued_invoice details;
  };
  // What number_all() did with one record: when outcome.ok, `entry` is its
  // ledger entry as its line holds it.
  struct numbered {
    invoice_outcome outcome;
    issued_invoice entry;
  };
  // One result per record, in order; the records numbered are closed.
  std::vector<numbered> number_all(std::vector<to_number>& block, const room_held& held = {});
  invoice_outcome render(const issued_invoice& entry) const;
  // The room render() of `entry` takes (files_room()), from what it would
  // render it with; invoice_files_bytes when that cannot be read.
  unsigned long long files_room(const issued_invoice& entry) const;

  // What start() read of the ledger: the numbers it names, and where the
  // entries of batch lines are. The entries this run adds are not in it.
  const ledger_index& ledger() const { return ledger_; }
  // The entry at `place` of the ledger (the store's entry_at()).
  result<issued_invoice> entry_at(const ledger_place& place) const;

 private:
  // Whether `entry` names this run's snapshots, so that it renders from
  // the run's profile and template.
  bool issued_by_this_run(const issued_invoice& entry) const;

  home_store& store_;
  home_paths paths_;
  render_mode mode_;
  seller_profile profile_;
  std::string template_svg_;  // the template's bytes as start() read them
  snapshot_hashes snapshots_;  // naming them
  bool snapshots_stored_ = false;
  std::unique_ptr<store_lock> lock_;
  // Where render() renders, invoice after invoice (in a worker, the
  // worker's own); after lock_, so that it goes while the home is locked.
  mutable render_stage stage_;
  ledger_index ledger_;
  einvoice_syntax einvoice_ = einvoice_syntax::none;
};

}  // namespace qalo::invoice_tool
