#include "qalo-invoice/home/home_check.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "einvoice/pdf_attachment.h"
#include "invoice/invoice.h"
#include "qalo-invoice/input/einvoice_syntax.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/home/accounts.h"
#include "qalo-invoice/home/clients.h"
#include "qalo-invoice/home/credit_checks.h"
#include "qalo-invoice/home/cut_off_line.h"
#include "qalo-invoice/home/entry_lines.h"
#include "qalo-invoice/home/home_ledger.h"
#include "qalo-invoice/home/issued_snapshots.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/library_statics.h"
#include "qalo-invoice/home/outbox_numbers.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/home/work_pool.h"
#include "qalo-invoice/io/xml_check.h"
#include "qalo-invoice/seller/profile.h"

namespace qalo::invoice_tool {
namespace {

using qalo::bz::invoice;

std::string join_lines(const std::vector<std::size_t>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
  return out;
}

// What a page file of an invoice of several pages holds instead of its
// page: another of the invoice's pages, or what none of them is.
std::string page_change_text(const std::string& invoice_text, const std::string& path, std::size_t page,
                             const std::vector<std::string>& svgs, const std::string& content) {
  const auto same = std::find(svgs.begin(), svgs.end(), content);
  if (same != svgs.end()) {
    return invoice_text + path + " holds its page " + std::to_string(same - svgs.begin() + 1) + ", not page " +
           std::to_string(page);
  }
  return invoice_text + path + " is not its page " + std::to_string(page) + " as it was issued";
}

// Checks the files of the issued `entry`; returns how many pages it has,
// or none when that cannot be told (an older line that does not say what
// was made, pages that `pages_of` cannot tell).
std::optional<std::size_t> check_outputs(const issued_invoice& entry, const page_counter& pages_of,
                                         std::vector<fault>& faults) {
  if (!entry.out) return std::nullopt;  // older lines do not say what was made
  invoice record = renderable(entry);
  std::optional<issued_page_set> told;
  if (pages_of) {
    if (result<issued_page_set> counted = pages_of(entry); counted.ok()) told = std::move(counted).value();
  }
  const std::size_t pages = told ? told->count : 1;
  const std::vector<std::string> none;
  const std::vector<std::string>& svgs = told ? told->svgs : none;
  // Each file with its page, 0 for the PDF and the XML.
  std::vector<std::pair<std::string, std::size_t>> files;
  for (std::size_t page = 1; page <= pages; ++page) files.emplace_back(page_file_extension(page, ".svg"), page);
  if (*entry.out == render_mode::pdf) files.emplace_back(".pdf", 0);
  const bool has_xml = entry.einvoice.value_or(einvoice_syntax::none) != einvoice_syntax::none;
  if (has_xml) files.emplace_back(".xml", 0);
  const std::string number = std::to_string(record.id);
  const std::string invoice_text = "invoice " + number + ": ";
  for (const auto& [extension, page] : files) {
    std::string path = record.outbox_path(extension);
    result<std::string> read = read_whole_file(path);
    if (!read.ok()) {
      faults.push_back({fault_kind::output_missing, invoice_text + path + " is missing", record.id, 0, path});
      continue;
    }
    const std::string& content = read.value();
    bool whole = extension == ".pdf" ? einvoice::is_whole_pdf(content) : xml_problem(content).empty();
    if (!whole) {
      faults.push_back({fault_kind::output_cut_short, invoice_text + path + " is cut short", record.id, 0, path});
    } else if (extension == ".pdf" && has_xml &&
               !einvoice::read_attachment(path, einvoice::attachment_name).error.empty()) {
      faults.push_back({fault_kind::einvoice_missing,
                        invoice_text + path + " does not carry its e-invoice " + einvoice::attachment_name,
                        record.id, 0, path});
    } else if (page > 0 && page <= svgs.size() && content != svgs[page - 1]) {
      faults.push_back({fault_kind::page_changed, page_change_text(invoice_text, path, page, svgs, content),
                        record.id, 0, path});
    }
  }
  if (!told) return std::nullopt;
  return told->count;
}

// Puts into `own` the files of `page_files` that are pages of the issued
// `entry` of `pages` pages, from page 2 on (page 1 has the invoice's own
// name); every page file of its name when `pages` is none.
void note_own_pages(const issued_invoice& entry, std::optional<std::size_t> pages,
                    const std::set<std::string>& page_files, std::vector<std::string>& own) {
  if (page_files.empty()) return;
  const invoice record = renderable(entry);
  if (!pages) {
    const std::string prefix = record.outbox_path(".page-");
    for (auto it = page_files.lower_bound(prefix); it != page_files.end() && it->compare(0, prefix.size(), prefix) == 0;
         ++it) {
      own.push_back(*it);
    }
    return;
  }
  for (std::size_t page = 2; page <= *pages; ++page) {
    std::string path = record.outbox_path(page_file_extension(page, ".svg"));
    if (page_files.count(path) != 0) own.push_back(std::move(path));
  }
}

// What a directory of the home holds besides its lasting files.
struct directory_listing {
  std::vector<std::pair<std::string, bool>> temporaries;  // (path, is a directory), the tool's own
  std::vector<std::string> look_alikes;                   // paths named like temporaries
};

// Lists the temporaries and look-alikes of `directory`; every other file's
// name (the look-alikes' too) goes to `on_name` as it is read, so that an
// outbox of any size is not held.
directory_listing list_directory(const std::string& directory, home_directory where,
                                 const std::function<void(const std::string& name)>& on_name = {}) {
  directory_listing listing;
  // A directory that cannot be listed holds nothing to tell: reading its
  // files tells why.
  std::string unlisted = each_directory_item(directory, [&](const directory_item& item) {
    const std::string& name = item.name;
    if (is_temporary(name)) {
      listing.temporaries.emplace_back(directory + "/" + name, item.directory && !item.link);
      return true;
    }
    if (looks_like_temporary(name, where)) listing.look_alikes.push_back(directory + "/" + name);
    // The tool makes no directory there but its temporaries.
    if (on_name && !item.directory) on_name(name);
    return true;
  });
  static_cast<void>(unlisted);
  std::sort(listing.temporaries.begin(), listing.temporaries.end());
  std::sort(listing.look_alikes.begin(), listing.look_alikes.end());
  return listing;
}

void report_temporaries(const directory_listing& listing, home_state& state) {
  for (const auto& [path, is_directory] : listing.temporaries) {
    state.faults.push_back(
        {fault_kind::stray_temporary, std::string("stray temporary ") + (is_directory ? "directory " : "file ") + path, 0, 0, path});
  }
  for (const std::string& path : listing.look_alikes) {
    state.left_alone.push_back("left alone: " + path + " is named like a temporary but is not the tool's");
  }
}

// What the outbox's file names tell of the numbers that no ledger line
// names; an outbox of a whole ledger's invoices gives only these.
struct outbox_numbers {
  directory_listing listing;
  // The numbers of the files of which no number is in `named`. Such an
  // invoice was issued, but the ledger lost its line.
  std::set<std::uint64_t> unnamed;
  // Every number a file's name holds that is not in `named`.
  std::set<std::uint64_t> with_files;
  // With `with_pages`, the paths of the files named as the page files of
  // an invoice (...page-N.svg) that hold a number of `named`: the few an
  // outbox holds beside the invoices' own names.
  std::set<std::string> page_files;
};

// Whether an outbox file's name is that of a page after the first:
// invoice_TAG_NUMBER_DUE.page-N.svg.
bool is_page_file(const std::string& name) {
  const std::string tail = ".svg";
  if (name.rfind("invoice_", 0) != 0 || name.size() < tail.size() ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
    return false;
  }
  std::size_t digits = name.size() - tail.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  const std::string mark = ".page-";
  return digits < name.size() - tail.size() && digits >= mark.size() &&
         name.compare(digits - mark.size(), mark.size(), mark) == 0;
}

outbox_numbers read_outbox(const home_paths& paths, const number_set& named, bool with_pages = false) {
  outbox_numbers found;
  found.listing = list_directory(paths.outbox, home_directory::outbox, [&](const std::string& name) {
    std::vector<std::uint64_t> numbers = numbers_in_name(name);
    bool any_named = false;
    for (std::uint64_t n : numbers) {
      if (named.contains(n)) {
        any_named = true;
      } else {
        found.with_files.insert(n);
      }
    }
    if (!any_named) found.unnamed.insert(numbers.begin(), numbers.end());
    if (with_pages && any_named && is_page_file(name)) found.page_files.insert(paths.outbox + "/" + name);
  });
  return found;
}

// The last number the counter gave out; a damaged counter may be so large
// that the sum would wrap.
std::uint64_t last_counted_by(std::uint64_t counter) {
  const std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  return counter > largest - invoice::base_id ? largest : invoice::base_id + counter;
}

// The faults of the refunds of the payments file: each credit note they
// name against `notes` (its first issued entry, by number) and `voided`.
// A credit note of an invoice paid is money due back to its client; what
// is paid back against it may not be more than it credits.
void check_refunds(const std::string& file, home_state& state, const std::map<std::uint64_t, invoice_account>& notes,
                   const number_set& voided) {
  for (const auto& [number, refunds] : state.payments.refunds) {
    const std::string note = file + ": credit note " + std::to_string(number);
    auto found = notes.find(number);
    if (found == notes.end()) {
      const char* why = voided.contains(number) ? " is void" : " is in no ledger line";
      state.faults.push_back({fault_kind::payments_invoice, note + why + ", but refunds name it", number});
    } else if (!found->second.is_credit_note()) {
      state.faults.push_back({fault_kind::payments_invoice,
                              file + ": invoice " + std::to_string(number) + " is not a credit note, but refunds name it",
                              number});
    } else if (found->second.credit_of != refunds.invoice) {
      state.faults.push_back({fault_kind::payments_invoice,
                              note + " credits invoice " + std::to_string(found->second.credit_of) +
                                  ", but its refunds name invoice " + std::to_string(refunds.invoice),
                              number});
    } else if (const std::int64_t credits = -found->second.total_pence; refunds.pence > credits) {
      state.faults.push_back({fault_kind::payments_invoice,
                              note + ": " + pence_text(refunds.pence) + " refunded is more than the " +
                                  pence_text(credits) + " it credits",
                              number});
    }
  }
}

// The faults of the payments file, named `file`: its lines, then the invoices it names,
// against `totals` (of the entries paid that are issued), `credit_notes`
// (those of them that are credit notes) and `voided`, then its refunds.
// What is received is held to the invoice's total, its credit notes aside:
// one that credits an invoice paid leaves a refund due, not a fault.
void check_payments(const std::string& file, home_state& state, const std::map<std::uint64_t, std::int64_t>& totals,
                    const number_set& credit_notes, const number_set& voided,
                    const std::map<std::uint64_t, invoice_account>& refunded_notes) {
  const payments_summary& payments = state.payments;
  for (const auto& [line, problem] : payments.problems) {
    state.faults.push_back({fault_kind::payments_line, file + ":" + std::to_string(line) + ": " + problem});
  }
  if (!payments.ends_with_line_end) {
    state.faults.push_back(
        {fault_kind::payments_torn, file + ": the last line has no line end (cut short by a stopped run; not read)"});
  }
  for (const auto& [number, paid] : payments.paid) {
    const std::string invoice = file + ": invoice " + std::to_string(number);
    auto total = totals.find(number);
    if (total == totals.end()) {
      const char* why = voided.contains(number) ? " is void" : " is in no ledger line";
      state.faults.push_back({fault_kind::payments_invoice, invoice + why + ", but payments name it", number});
    } else if (credit_notes.contains(number)) {
      state.faults.push_back({fault_kind::payments_invoice, invoice + " is a credit note, but payments name it", number});
    } else if (paid > total->second) {
      state.faults.push_back({fault_kind::payments_invoice,
                              invoice + ": " + pence_text(paid) + " paid is more than its total " +
                                  pence_text(total->second),
                              number});
    }
  }
  check_refunds(file, state, refunded_notes, voided);
  for (std::size_t line : payments.torn) {
    state.left_alone.push_back("left alone: " + file + ":" + std::to_string(line) +
                               " was cut short by a stopped run, and is not read");
  }
}

}  // namespace

std::string page_file_extension(std::size_t page, const std::string& extension) {
  return page <= 1 ? extension : ".page-" + std::to_string(page) + extension;
}

std::string range_text(std::uint64_t from, std::uint64_t to) {
  return from == to ? "number " + std::to_string(from) : "numbers " + std::to_string(from) + " to " + std::to_string(to);
}

bool repairable(const fault& f) {
  if (!f.refused.empty()) return false;
  switch (f.kind) {
    case fault_kind::duplicate_number:
    case fault_kind::damaged_line:
    case fault_kind::ledger_word:
    case fault_kind::lines_lost:
    case fault_kind::not_reproducible:
    case fault_kind::payments_line:
    case fault_kind::payments_invoice:
    case fault_kind::lines_disagree:
    case fault_kind::credit_note:
    case fault_kind::stale_page:
    case fault_kind::clients_file: return false;
    case fault_kind::counted_unrecorded: return f.last - f.number < max_void_entries;
    default: return true;
  }
}

bool looks_like_temporary(const std::string& name, home_directory where) {
  if (name.size() < 8 || name[name.size() - 7] != '.') return false;
  for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  std::string base = name.substr(0, name.size() - 7);
  auto starts_with = [&base](const std::string& head) { return base.rfind(head, 0) == 0; };
  auto ends_with = [&base](const std::string& tail) {
    return base.size() >= tail.size() && base.compare(base.size() - tail.size(), tail.size(), tail) == 0;
  };
  switch (where) {
    case home_directory::invoice:
      return base == "lastiid" || base == "ledger" || base == "payments" || base == "template.svg" || base == "profile" || base == "lock";
    case home_directory::outbox:
      return base == ".probe" ||
             (starts_with("invoice_") && (ends_with(".svg") || ends_with(".pdf") || ends_with(".xml")));
    case home_directory::issued: return starts_with("profile-") || starts_with("template-");
  }
  return false;
}

std::string unrecorded_past_counter(const home_paths& paths, const number_set& named, std::uint64_t counter) {
  const std::set<std::uint64_t> unnamed = read_outbox(paths, named).unnamed;
  auto past = unnamed.upper_bound(last_counted_by(counter));
  if (past == unnamed.end()) return "";
  return "not numbering: the outbox holds files of invoice " + std::to_string(*past) + ", which is past the counter (" +
         std::to_string(counter) + ") and in no ledger line; the ledger seems to have lost lines: restore it from a " +
         "backup";
}

bool is_line_fault(const fault& f) {
  switch (f.kind) {
    case fault_kind::duplicate_number:
    case fault_kind::damaged_line:
    case fault_kind::ledger_word:
    case fault_kind::lines_lost:
    case fault_kind::cut_off_line:
    case fault_kind::payments_line:
    case fault_kind::payments_invoice:
    case fault_kind::lines_disagree:
    case fault_kind::credit_note: return true;
    default: return false;
  }
}

namespace {

// What the first reading of the ledger keeps, of each entry only its
// number in compact sets: all numbers issued and void, and those that more
// than one line holds, whose lines the second reading finds; of the
// entries the payments name, their totals; of the credit notes, what they
// credit of each invoice they name.
struct ledger_tally {
  number_set issued, voided;
  std::map<std::uint64_t, std::vector<std::size_t>> lines_of_repeated;
  std::map<std::uint64_t, std::int64_t> totals_paid;  // invoice paid -> its total
  number_set credit_notes_paid;
  number_set credit_notes;
  std::map<std::uint64_t, credits_of_invoice> credited;
  std::map<std::uint64_t, invoice_account> refunded_notes;  // credit note refunded -> its account

  void note_issued(std::uint64_t number) {
    if (issued.contains(number)) {
      lines_of_repeated[number];
    } else {
      issued.insert(number);
    }
  }
};

// Reads the counter, the payments and the ledger once into `state` and
// `tally`; "" or why the payments or the ledger could not be read.
std::string read_home_once(const home_store& store, home_state& state, ledger_tally& tally) {
  if (result<std::uint64_t> counter = store.read_counter(); counter.ok()) state.counter = counter.value();
  // Read first, so that the ledger's one reading keeps the totals of only
  // the invoices paid.
  result<payments_summary> payments = store.read_payments({}, {});
  if (!payments.ok()) return payments.error();
  state.payments = std::move(payments).value();
  // A line a stopped run cut off is read as if it were not there.
  result<ledger_summary> scanned = store.read_entries([&](std::size_t, const issued_invoice& entry) {
    if (entry.is_void()) {
      ++state.voids;
      tally.voided.insert(entry.record.id);
      return;
    }
    ++state.invoices;
    tally.note_issued(entry.record.id);
    if (entry.is_credit_note()) {
      tally.credit_notes.insert(entry.record.id);
      if (std::optional<std::uint64_t> of = credited_invoice(entry)) {
        credits_of_invoice& credits = tally.credited[*of];
        // Its amounts are the negatives of what it credits.
        credits.pence -= invoice_total_pence(entry);
        credits.notes.push_back(entry.record.id);
      }
    }
    if (state.payments.paid.count(entry.record.id) != 0) {
      tally.totals_paid.emplace(entry.record.id, invoice_total_pence(entry));
      if (entry.is_credit_note()) tally.credit_notes_paid.insert(entry.record.id);
    }
    if (state.payments.refunds.count(entry.record.id) != 0) {
      tally.refunded_notes.emplace(entry.record.id, account_of(entry, 0, 0));
    }
    if (const std::string& hash = entry.template_hash; !hash.empty()) {
      state.template_number = entry.record.id;
      state.template_hash = hash;
    }
  });
  if (!scanned.ok()) return scanned.error();
  state.ledger = std::move(scanned).value();
  for (const auto& [line, number] : state.ledger.damaged_numbers) tally.note_issued(number);
  if (state.ledger.cut_off) {
    state.faults.push_back(
        {fault_kind::cut_off_line, cut_off_line_text(store.name_of(store_part::ledger), state.ledger.lines + 1)});
  }
  return "";
}

// What the outbox tells beside the ledger: an invoice whose files are in
// the outbox was issued; when no line names it, the ledger lost lines, and
// nothing can be told from it alone (`lost` says so, as does an empty
// ledger).
struct outbox_view {
  outbox_numbers outbox;
  bool empty_ledger = false;
  std::string lost;
};

outbox_view read_outbox_beside(const home_paths& paths, const home_state& state) {
  outbox_view view;
  view.outbox = read_outbox(paths, state.ledger.named, true);
  // The page files of a damaged line's number may be its own: whose they
  // are cannot be told.
  std::set<std::string>& page_files = view.outbox.page_files;
  std::set<std::uint64_t> damaged_numbers;
  for (const auto& [line, number] : state.ledger.damaged_numbers) damaged_numbers.insert(number);
  for (auto it = page_files.begin(); it != page_files.end();) {
    const std::vector<std::uint64_t> numbers = numbers_in_name(it->substr(paths.outbox.size() + 1));
    const bool damaged = std::any_of(numbers.begin(), numbers.end(),
                                     [&](std::uint64_t n) { return damaged_numbers.count(n) != 0; });
    it = damaged ? page_files.erase(it) : std::next(it);
  }
  view.empty_ledger = state.invoices == 0 && state.voids == 0 && state.ledger.damaged.empty();
  if (!view.outbox.unnamed.empty()) {
    view.lost = "the ledger seems to have lost lines (the outbox holds invoices that no line names): restore it from "
                "a backup first";
  } else if (view.empty_ledger) {
    view.lost = "the ledger is empty, so it seems lost: restore it from a backup first";
  }
  return view;
}

// The second reading: the lines of the repeated numbers, and each issued
// entry's files and snapshots. The entries go in batches to a pool of
// `jobs` threads, which check them; the faults of an entry are kept with
// its line, to be put back in order.
struct entry_checks {
  entry_checks(const home_paths& paths_, const page_counter& pages_of_, bool lines_only_, ledger_tally& tally_,
               const std::set<std::string>& page_files_, std::size_t jobs)
      : paths(paths_), pages_of(pages_of_), lines_only(lines_only_), tally(tally_), page_files(page_files_),
        own_pages(std::max<std::size_t>(jobs, 1)), snapshots_seen(std::max<std::size_t>(jobs, 1)) {}

  using batch = std::vector<std::pair<std::size_t, issued_invoice>>;  // (line, entry)
  void check(const batch& entries, std::size_t worker);

  const home_paths& paths;
  const page_counter& pages_of;
  const bool lines_only;
  ledger_tally& tally;
  const std::set<std::string>& page_files;
  std::vector<std::pair<std::size_t, std::vector<fault>>> entry_faults;
  // Of each invoice credit notes credit, its first issued entry's line and
  // total.
  std::map<std::uint64_t, std::pair<std::size_t, std::int64_t>> credited_totals;
  std::vector<std::vector<std::string>> own_pages;  // per worker
  std::vector<std::map<std::string, std::string>> snapshots_seen;  // per worker
  std::mutex found_lock;
};

void entry_checks::check(const batch& entries, std::size_t worker) {
  for (const auto& [line, entry] : entries) {
    if (entry.is_void()) continue;
    const std::uint64_t number = entry.record.id;
    auto repeated = tally.lines_of_repeated.find(number);
    const bool void_too = tally.voided.contains(number);
    // Its files are not checked, and so whatever page files it has are its own.
    if (void_too) note_own_pages(entry, std::nullopt, page_files, own_pages[worker]);
    if (repeated == tally.lines_of_repeated.end() && void_too) continue;
    std::vector<fault> found;
    if (!void_too) {
      if (!lines_only) {
        note_own_pages(entry, check_outputs(entry, pages_of, found), page_files, own_pages[worker]);
        if (std::string problem = snapshot_problem(entry, paths, snapshots_seen[worker]); !problem.empty()) {
          found.push_back({fault_kind::not_reproducible, problem, number});
        }
      }
      if (entry.is_credit_note()) {
        check_credit_note(entry, tally.issued, tally.voided, tally.credit_notes, found);
      } else if (std::string why = lines_disagreement(entry); !why.empty()) {
        found.push_back({fault_kind::lines_disagree, "invoice " + std::to_string(number) + ": " + why, number});
      }
    }
    const bool is_credited = !void_too && !entry.is_credit_note() && tally.credited.count(number) != 0;
    if (found.empty() && repeated == tally.lines_of_repeated.end() && !is_credited) continue;
    std::lock_guard<std::mutex> hold(found_lock);
    if (repeated != tally.lines_of_repeated.end()) repeated->second.push_back(line);
    if (!found.empty()) entry_faults.emplace_back(line, std::move(found));
    if (is_credited) {
      // The first line, as every reader of the ledger takes it.
      auto [at, fresh] = credited_totals.emplace(number, std::make_pair(line, invoice_total_pence(entry)));
      if (!fresh && line < at->second.first) at->second = {line, invoice_total_pence(entry)};
    }
  }
}

// Reads the ledger of `store` again, up to the lines the first reading
// counted, and hands its entries to `checks` in batches on a pool of
// `jobs` threads; then the over-credits, after the faults of the invoice's
// own line, all in the order of their lines. "" or why it failed.
std::string read_home_again(const home_store& store, std::size_t jobs, const home_state& state,
                            entry_checks& checks) {
  constexpr std::size_t entries_per_batch = 64;
  prepare_xml_threads();
  work_pool pool(jobs);
  entry_checks::batch batch;
  auto hand_over = [&] {
    pool.run([&checks, entries = std::move(batch)](std::size_t worker) { checks.check(entries, worker); });
    batch.clear();
  };
  result<ledger_summary> read = store.read_entries([&](std::size_t line, issued_invoice& entry) {
    if (line > state.ledger.lines) return;
    batch.emplace_back(line, std::move(entry));
    if (batch.size() == entries_per_batch) hand_over();
  });
  if (!batch.empty()) hand_over();
  pool.finish();
  if (!read.ok()) return read.error();
  for (const auto& [number, line_total] : checks.credited_totals) {
    const std::string text = over_credit_text(number, line_total.second, checks.tally.credited.at(number));
    if (!text.empty()) checks.entry_faults.push_back({line_total.first, {fault{fault_kind::credit_note, text, number}}});
  }
  std::stable_sort(checks.entry_faults.begin(), checks.entry_faults.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return "";
}

// The faults of the counter: one that does not read, or is behind the
// ledger's highest number.
void check_counter(const home_paths& paths, const outbox_view& view, home_state& state) {
  if (!state.counter) {
    state.faults.push_back({fault_kind::counter_unreadable, "counter: " + paths.counter + " cannot be read"});
    if (view.outbox.unnamed.empty() && view.empty_ledger) {
      state.faults.back().refused =
          "the ledger is empty, so it cannot tell how many numbers were given out: restore it from a backup, or, if "
          "this home never issued an invoice, write 0 into " + paths.counter;
    } else {
      state.faults.back().refused = view.lost;
    }
  }
  const std::uint64_t counter = state.counter.value_or(0);
  const std::uint64_t highest = state.ledger.highest;
  if (state.counter && highest > invoice::base_id && highest - invoice::base_id > counter) {
    state.faults.push_back({fault_kind::counter_behind,
                            "counter: " + std::to_string(counter) + " is behind the ledger, whose number " +
                                std::to_string(highest) + " needs " + std::to_string(highest - invoice::base_id)});
    state.faults.back().refused = view.lost;
  }
}

// The faults of the ledger's lines as the first reading told them, named
// in `ledger`: damaged lines, words the tool does not write, a last line
// without its line end, numbers on several lines, lines lost.
void check_ledger_lines(const std::string& ledger, const std::set<std::uint64_t>& unnamed, ledger_tally& tally,
                        home_state& state) {
  for (const auto& [line, reason] : state.ledger.damaged) {
    auto number = state.ledger.damaged_numbers.find(line);
    std::string text = ledger + ":" + std::to_string(line) + ": " + reason;
    if (number != state.ledger.damaged_numbers.end()) {
      text += " (number " + std::to_string(number->second) + ")";
      if (auto repeated = tally.lines_of_repeated.find(number->second); repeated != tally.lines_of_repeated.end()) {
        repeated->second.push_back(line);
      }
    }
    state.faults.push_back({fault_kind::damaged_line, text});
  }
  for (const auto& [line, problem] : state.ledger.word_problems) {
    state.faults.push_back({fault_kind::ledger_word, ledger + ":" + std::to_string(line) + ": " + problem});
  }
  if (!state.ledger.ends_with_line_end) {
    state.faults.push_back({fault_kind::no_final_line_end, ledger + ": the last line has no line end"});
  }
  for (auto& [number, lines] : tally.lines_of_repeated) {
    std::sort(lines.begin(), lines.end());
    state.faults.push_back({fault_kind::duplicate_number,
                            "number " + std::to_string(number) + " is on ledger lines " + join_lines(lines), number});
  }
  if (!unnamed.empty()) {
    std::string numbers = range_text(*unnamed.begin(), *unnamed.rbegin());
    if (unnamed.size() > 1) numbers += " (" + std::to_string(unnamed.size()) + " numbers)";
    state.faults.push_back({fault_kind::lines_lost, ledger + ": seems to have lost lines: no line names " + numbers +
                                                        ", whose files are in the outbox; restore it from a backup"});
  }
}

// Every number the counter gave out must be in some line: the gaps, those
// whose files are in the outbox apart.
void check_gaps(const outbox_view& view, home_state& state) {
  const std::uint64_t counter = state.counter.value_or(0);
  std::uint64_t next = invoice::base_id + 1;
  const std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t last_counted = last_counted_by(counter);
  auto add_gap = [&](std::uint64_t from, std::uint64_t to, const std::string& files, const std::string& refused) {
    std::string text = range_text(from, to) + (from == to ? " is" : " are") + " counted but in no ledger line" + files;
    state.faults.push_back({fault_kind::counted_unrecorded, text, from, to});
    state.faults.back().refused = refused;
  };
  const std::set<std::uint64_t>& with_files = view.outbox.with_files;
  auto report_gap = [&](std::uint64_t from, std::uint64_t to) {
    if (view.lost.empty()) {
      // A number whose files are in the outbox was issued: it is never
      // entered as void.
      for (auto it = with_files.lower_bound(from); it != with_files.end() && *it <= to; ++it) {
        if (*it > from) add_gap(from, *it - 1, "", "");
        add_gap(*it, *it, ", and its files are in the outbox",
                "its files are in the outbox, so it was issued: restore the ledger from a backup");
        if (*it == to) return;
        from = *it + 1;
      }
    }
    add_gap(from, to, "", view.lost);
  };
  bool held_to_the_end = false;
  for (const auto& [first, last] : state.ledger.named.ranges()) {
    if (last < next) continue;
    const std::uint64_t from = std::max(first, next);
    if (from > last_counted) break;
    if (from > next) report_gap(next, from - 1);
    const std::uint64_t to = std::min(last, last_counted);
    if (to == largest) {
      held_to_the_end = true;
      break;
    }
    next = to + 1;
  }
  if (state.counter && counter > 0 && !held_to_the_end && next <= last_counted) report_gap(next, last_counted);
}

}  // namespace

result<home_state> check_home(const home_store& store, const home_paths& paths, std::size_t jobs,
                              const page_counter& pages_of, bool lines_only) {
  home_state state;
  ledger_tally tally;
  if (std::string failure = read_home_once(store, state, tally); !failure.empty()) return failed{failure};
  point_at(paths);
  outbox_view view = read_outbox_beside(paths, state);
  std::set<std::string>& page_files = view.outbox.page_files;
  // Without the files weighed, no page file is told stale.
  if (lines_only) page_files.clear();
  entry_checks checks(paths, pages_of, lines_only, tally, page_files, jobs);
  if (state.invoices > 0) {
    if (std::string failure = read_home_again(store, jobs, state, checks); !failure.empty()) return failed{failure};
  }
  check_counter(paths, view, state);
  check_ledger_lines(store.name_of(store_part::ledger), view.outbox.unnamed, tally, state);
  check_gaps(view, state);
  for (auto& [line, found] : checks.entry_faults) {
    for (fault& f : found) state.faults.push_back(std::move(f));
  }
  for (const std::vector<std::string>& own : checks.own_pages) {
    for (const std::string& path : own) page_files.erase(path);
  }
  for (const std::string& path : page_files) {
    state.faults.push_back({fault_kind::stale_page, "stale page file " + path + ": no issued invoice has such a page",
                            0, 0, path});
  }
  check_payments(store.name_of(store_part::payments), state, tally.totals_paid, tally.credit_notes_paid, tally.voided,
                 tally.refunded_notes);
  if (result<client_book> clients = store.load_clients(); !clients.ok()) {
    state.faults.push_back({fault_kind::clients_file, clients.error()});
  }
  report_temporaries(list_directory(paths.invoice, home_directory::invoice), state);
  report_temporaries(view.outbox.listing, state);
  report_temporaries(list_directory(paths.issued, home_directory::issued), state);
  return state;
}

}  // namespace qalo::invoice_tool
