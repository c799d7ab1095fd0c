#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/home/ledger_scan.h"
#include "qalo-invoice/home/number_set.h"
#include "qalo-invoice/home/payments.h"

namespace qalo::invoice_tool {

class home_store;

// Void entries that one repair writes at most: a counter damaged into a huge
// number must not fill the disk with them.
constexpr std::uint64_t max_void_entries = 1000;

// What can be wrong in an invoice home, and how `check --repair` mends it.
enum class fault_kind {
  counter_unreadable,  // repair: the counter is set from the ledger
  counter_behind,      // repair: the counter is brought up to the ledger
  counted_unrecorded,  // numbers the counter gave out that no line holds; repair: void entries
  duplicate_number,    // not repaired: no ledger line is ever rewritten
  damaged_line,        // not repaired
  ledger_word,         // a key twice, an unknown key, a bad value; not repaired
  lines_lost,          // the outbox holds invoices no line names; not repaired
  no_final_line_end,   // repair: a line end is appended
  output_missing,      // an invoice's SVG or PDF is missing; repair: rendered again
  output_cut_short,    // ... or cut short; repair: rendered again
  stray_temporary,     // a file or directory named temporary_prefix...; repair: removed
  einvoice_missing,    // a PDF does not carry its e-invoice; repair: rendered again
  not_reproducible,    // a snapshot the invoice was issued with is missing or changed; not repaired
  cut_off_line,        // the ledger's last line, cut off by a stopped run (cut_off_line()); repair: removed
  payments_line,       // a payments line damaged or not fitting those before it; not repaired
  payments_torn,       // the payments file's last line was cut short; repair: closed (torn_line_close)
  payments_invoice,    // payments of an invoice no entry holds as issued, or past its total, or refunds of a
                       // credit note it does not hold, or past what it credits; not repaired
  lines_disagree,      // an entry's lines tag disagrees with its amounts (lines_disagreement()); not repaired
  credit_note,         // a credit note credits no issued invoice, itself or a later number, its amounts are
                       // not negative, or credit notes credit more than their invoice's total; not repaired
  page_changed,        // a page of an invoice of several pages is another page or changed; repair: rendered again
  stale_page,          // a page file that no issued invoice's pages account for; not repaired
  clients_file,        // the client file cannot be read, or its reader refuses a line; not repaired
};

struct fault {
  fault(fault_kind kind_, std::string text_, std::uint64_t number_ = 0, std::uint64_t last_ = 0,
        std::string path_ = {})
      : kind(kind_), text(std::move(text_)), number(number_), last(last_), path(std::move(path_)) {}

  fault_kind kind;
  std::string text;          // one line, without its line end
  std::uint64_t number = 0;  // the invoice (first number for a range)
  std::uint64_t last = 0;    // counted_unrecorded: the last number of the range
  std::string path;          // stray_temporary, output_*, einvoice_missing: the file
  // Why repair_home() leaves a fault of a kind it mends otherwise (a ledger
  // that seems to have lost lines); "" when it does not.
  std::string refused;
};

// The state of the home under `home`, read without the lock.
struct home_state {
  std::optional<std::uint64_t> counter;  // none when it cannot be read
  ledger_summary ledger;
  payments_summary payments;
  std::size_t invoices = 0, voids = 0;
  // The last issued entry that names the template it was issued with: its
  // number and that tag (template_svg); "" when no entry names one.
  std::uint64_t template_number = 0;
  std::string template_hash;
  std::vector<fault> faults;
  // Files named like a temporary that are not the tool's own (a user's
  // copy, the library's temporaries, older versions' ones), one line each:
  // not problems of the numbering, and never removed.
  std::vector<std::string> left_alone;
};

// The pages of an issued invoice, as its renderer lays them out.
struct issued_page_set {
  std::size_t count = 1;
  // For an invoice of several pages that renders as it was issued (from
  // its snapshots), each page's SVG as it was issued, page 1 first; empty
  // otherwise.
  std::vector<std::string> svgs;
};

// The pages of the issued, non-void `entry`; called from several threads
// at once. Fails with why they cannot be told.
using page_counter = std::function<result<issued_page_set>(const issued_invoice& entry)>;

// The file of page `page` (from 1) of an invoice beside its first page's:
// `extension` for page 1, ".page-N" + `extension` for page N, so that
// invoice_TAG_NUMBER_DUE.svg is followed by invoice_TAG_NUMBER_DUE.page-2.svg.
std::string page_file_extension(std::size_t page, const std::string& extension);

// Reads the counter, the ledger, the payments (none is empty) and the
// clients of the home's `store`, and of its `paths` the outbox and the
// temporaries (in HOME/invoice, its outbox and issued directories), the
// counter without the library's init() (read_counter()). The ledger is read twice, a line
// at a time, and the outbox's files of `jobs` invoices at once (each
// thread reading its own files and snapshots); the faults come in the same
// order whatever `jobs` is.
// An issued entry's files are those its out and einvoice tags name: the
// SVG of each page, the PDF, the XML. Its pages are told by `pages_of`
// (one when it is not given, or when it fails: then only the first page's
// SVG is known, and the SVGs of further pages are neither checked nor
// faults), so that a missing page is found without rendering; page files
// are the invoice's own, never files of an invoice no line names. Each page
// of an invoice of several must hold the SVG `pages_of` gives for it; a
// page file (invoice_..._NUMBER_DUE.page-N.svg) that names a number of an
// undamaged line must be a page of an issued invoice; of one whose pages
// cannot be told (an older line that does not say what was made, pages
// `pages_of` cannot tell, a number also void) any page file of its name is.
// Each entry's lines must agree with its amounts, and each credit note
// must credit an issued invoice of a lower number than its own, with
// amounts that are not positive, and the credit notes of an invoice must
// credit no more than its total (check_credit_note(), over_credit_text()).
// The client file must read as the commands read it (load_clients()).
// Fails when the ledger or the payments file cannot be read (read_ledger()'s
// or read_payments()' failure), the
// home's other faults being in the state.
// With `lines_only`, the invoices' files, pages and snapshots are not read:
// only what the counter, the lines, the payments, the clients and the
// outbox's names tell is found.
result<home_state> check_home(const home_store& store, const home_paths& paths, std::size_t jobs = 1,
                              const page_counter& pages_of = {}, bool lines_only = false);

// Whether the fault is in what the ledger's or the payments file's lines
// say, so that what is told from them (the books) would be wrong: a damaged
// line, a word the tool does not write, a number on two lines, lines lost,
// a cut-off line, a payments line damaged or not fitting those before it,
// payments of an invoice that do not fit it, lines that disagree with their
// amounts, and a credit note that credits what it cannot.
bool is_line_fault(const fault& f);

// Why no number may be given out from `home` whose counter is `counter`:
// its outbox holds files of an invoice past the counter that is not among
// `named`, the numbers the ledger's lines name (ledger_scan::named), so
// the ledger and the counter seem to have lost what was issued, and the
// next number could be that invoice's. "" when there is none.
std::string unrecorded_past_counter(const home_paths& paths, const number_set& named, std::uint64_t counter);

// Whether repair_home() (issue/repair.h) mends the fault.
bool repairable(const fault& f);

// "number N" or "numbers A to B", as the lines about a range say.
std::string range_text(std::uint64_t from, std::uint64_t to);

// The directories of a home where temporaries are made.
enum class home_directory { invoice, outbox, issued };

// Whether `name` is named like a temporary without being one of the tool's:
// a file's name that the directory holds, followed by "." and six letters
// or digits (lastiid.XXXXXX, the library's own, is one, and so is
// ledger.backup).
bool looks_like_temporary(const std::string& name, home_directory where);

}  // namespace qalo::invoice_tool
