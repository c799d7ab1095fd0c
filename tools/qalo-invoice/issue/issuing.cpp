#include "qalo-invoice/issue/issuing.h"

#include <limits>
#include <sstream>
#include <utility>

#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/home/cut_off_line.h"
#include "qalo-invoice/home/home_check.h"
#include "qalo-invoice/home/home_problems.h"
#include "qalo-invoice/home/home_room.h"
#include "qalo-invoice/home/home_ledger.h"
#include "qalo-invoice/home/issued_snapshots.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/library_statics.h"
#include "qalo-invoice/input/record_checks.h"
#include "qalo-invoice/home/store.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/issue/invoice_room.h"
#include "qalo-invoice/issue/render_issued.h"

namespace qalo::invoice_tool {
namespace {

// Splits a text of several lines so that each gets the prefix and stands as its own problem; an
// empty text adds nothing.
void add_lines(const std::string& text, const std::string& prefix, std::vector<std::string>& into) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) into.push_back(prefix + line);
}

}  // namespace

std::string repair_advice(const home_paths& paths) {
  return "'qalo-invoice check --repair --home " + paths.home + "' sets the counter from the ledger";
}

bool open_home(const home_paths& paths, std::ostream& err) {
  std::string diagnostics;
  bool ok = open_counter(paths, diagnostics);
  err << diagnostics << std::flush;
  if (ok) return true;
  report(err, "set up the invoice home with 'qalo-invoice init " + paths.home + "'");
  if (has_ledger_file(paths)) {
    report(err, repair_advice(paths));
  }
  return false;
}

issuer::issuer(home_store& store, home_paths paths, render_mode mode, seller_profile profile)
    : store_(store), paths_(std::move(paths)), mode_(mode), profile_(std::move(profile)) {}

issuer::~issuer() = default;

bool issuer::start(std::ostream& err) {
  // Without its directory there is nothing to lock; the library says
  // what is missing.
  result<file_facts> invoice_dir = file_status(paths_.invoice);
  if (!invoice_dir.ok() || !invoice_dir.value().directory) {
    open_home(paths_, err);
    return false;
  }
  result<std::unique_ptr<store_lock>> locked = store_.lock(lock_mode::exclusive, waiting_line(err));
  if (!locked.ok()) {
    report(err, locked.error());
    return false;
  }
  lock_ = std::move(locked).value();
  if (!open_home(paths_, err)) return false;
  // A line a stopped run left half-written is no trace of an invoice:
  // ended as it is, it would stay a damaged line for good.
  result<std::optional<unterminated_line>> cut = store_.torn_tail();
  if (!cut.ok()) {
    report(err, cut.error());
    return false;
  }
  if (cut.value()) {
    if (std::string failure = store_.repair_tail(*cut.value()); !failure.empty()) {
      report(err, failure);
      return false;
    }
    report(err, cut_off_text(store_.name_of(store_part::ledger)) + "; removed");
  }
  result<ledger_index> indexed = store_.index_entries();
  if (!indexed.ok()) {
    report(err, indexed.error());
    return false;
  }
  ledger_ = std::move(indexed).value();
  using qalo::bz::invoice;
  // A run killed between its ledger line and its counter left the counter
  // behind: bring it up before anything is counted, or a number would be
  // given out twice.
  if (ledger_.highest > invoice::base_id && ledger_.highest - invoice::base_id > counter()) {
    std::uint64_t wanted = ledger_.highest - invoice::base_id;
    std::string failure = store_.set_counter(wanted);
    if (!failure.empty()) {
      report(err, failure);
      return false;
    }
    report(err, "counter brought up from " + std::to_string(counter()) + " to " + std::to_string(wanted) +
                    " to match the ledger");
    set_counter(wanted);
  }
  if (std::string lost = unrecorded_past_counter(paths_, ledger_.named, counter()); !lost.empty()) {
    report(err, lost);
    return false;
  }
  std::vector<std::string> problems = home_problems(paths_, mode_);
  for (const std::string& problem : problems) report(err, problem);
  if (!problems.empty()) return false;
  result<std::string> template_svg = read_whole_file(paths_.template_svg);
  if (!template_svg.ok()) {
    report(err, template_svg.error());
    return false;
  }
  template_svg_ = std::move(template_svg).value();
  snapshots_ = snapshot_hashes_of(render_source{profile_, template_svg_});
  return true;
}

invoice_outcome issuer::issue(qalo::bz::invoice& record, const issued_invoice& details) {
  std::vector<to_number> block{{record, details}};
  numbered done = std::move(number_all(block).front());
  record = block.front().record;
  if (!done.outcome.ok) return done.outcome;
  invoice_outcome rendered = render(done.entry);
  rendered.number = done.outcome.number;
  return rendered;
}

result<issued_invoice> issuer::entry_at(const ledger_place& place) const {
  return store_.entry_at(place);
}

bool issuer::issued_by_this_run(const issued_invoice& entry) const {
  return !snapshots_.profile.empty() && entry.profile_hash == snapshots_.profile &&
         entry.template_hash == snapshots_.template_svg;
}

unsigned long long issuer::files_room(const issued_invoice& entry) const {
  const render_mode mode = mode_of(entry);
  if (issued_by_this_run(entry)) return invoice_tool::files_room(entry, render_source{profile_, template_svg_}, mode);
  result<issued_from> source = issued_source(entry, store_, paths_);
  return source.ok() ? invoice_tool::files_room(entry, source.value().source, mode) : invoice_files_bytes;
}

invoice_outcome issuer::render(const issued_invoice& entry) const {
  // As the entry was issued: a rerun of a batch may render an earlier run's.
  const render_mode mode = mode_of(entry);
  invoice_outcome rendered;
  if (issued_by_this_run(entry)) {
    rendered = render_issued(entry, render_source{profile_, template_svg_}, paths_, mode, &stage_);
  } else if (result<issued_from> source = issued_source(entry, store_, paths_); source.ok()) {
    rendered = render_issued(entry, source.value().source, paths_, mode, &stage_);
    if (!source.value().warning.empty()) rendered.problems.insert(rendered.problems.begin(), source.value().warning);
  } else {
    rendered.problems.push_back(source.error());
  }
  if (!rendered.einvoice_error.empty()) {
    rendered.problems.push_back("invoice " + std::to_string(entry.record.id) +
                                " is issued and in the ledger, but its e-invoice was not made: " +
                                rendered.einvoice_error);
  } else if (!rendered.ok) {
    rendered.problems.push_back("invoice " + std::to_string(entry.record.id) + " is issued and in the ledger, but its " +
                                (mode == render_mode::pdf ? "PDF" : "SVG") + " was not made");
  }
  return rendered;
}

std::vector<issuer::numbered> issuer::number_all(std::vector<to_number>& block, const room_held& held) {
  using qalo::bz::invoice;
  std::vector<numbered> results(block.size());
  const bool pdf = mode_ == render_mode::pdf;
  // Step 1 for each record: those refused take no number, the others the
  // next ones in order.
  std::vector<std::size_t> candidates;  // indexes into block
  for (std::size_t i = 0; i < block.size(); ++i) {
    invoice& record = block[i].record;
    std::vector<std::string> refused = close_problems(record);
    if (counter() + candidates.size() >= std::numeric_limits<std::uint64_t>::max() - invoice::base_id) {
      refused.push_back("no invoice number left: the counter is at its maximum");
    }
    if (!refused.empty()) {
      for (const std::string& reason : refused) results[i].outcome.problems.push_back("invoice not issued: " + reason);
      continue;
    }
    issued_invoice& entry = results[i].entry;
    entry = entry_for(record, pdf, block[i].details);
    entry.profile_hash = snapshots_.profile;
    entry.template_hash = snapshots_.template_svg;
    // A record may bring a syntax of its own (its client's).
    const einvoice_syntax syntax = entry.einvoice.value_or(einvoice_);
    entry.einvoice.reset();
    entry.einvoice_form.reset();
    if (syntax != einvoice_syntax::none) {
      entry.einvoice = syntax;
      entry.einvoice_form = einvoice_form_for(entry);
      if (entry.buyer_country.empty()) entry.buyer_country = profile_.buyer_country;
    }
    entry.record.closed = true;
    candidates.push_back(i);
  }
  // Each in turn is given room for its line and its files beside what is
  // kept for those before it, of this block and still being rendered; one
  // without is refused alone, as its files would not all be made.
  std::vector<std::size_t> taken;  // of candidates, those given room, in order
  std::vector<issued_invoice> lines;
  const render_source own{profile_, template_svg_};
  room_held kept = held;
  for (std::size_t i : candidates) {
    issued_invoice& entry = results[i].entry;
    entry.record.id = counter() + 1 + taken.size() + invoice::base_id;
    const std::string line = entry_line(entry);
    const unsigned long long room = invoice_tool::files_room(entry, own, mode_);
    if (std::string problem = room_problem(paths_, line.size(), room, kept.bytes, kept.invoices); !problem.empty()) {
      results[i].outcome.problems.push_back("invoice not issued: " + problem);
      continue;
    }
    kept.bytes += line.size() + room;
    ++kept.invoices;
    results[i].outcome.room = room;
    lines.push_back(entry);
    taken.push_back(i);
  }
  if (taken.empty()) return results;

  // Refuses every record taken: none is numbered.
  auto refuse_taken = [&](const std::vector<std::string>& reasons) {
    for (std::size_t i : taken) {
      for (const std::string& reason : reasons) results[i].outcome.problems.push_back(reason);
    }
    return results;
  };
  // What the invoice shows is kept before its number counts.
  if (!snapshots_stored_) {
    if (std::string failure = store_.store_snapshots(render_source{profile_, template_svg_}); !failure.empty()) {
      return refuse_taken({"invoice not issued: " + failure});
    }
    snapshots_stored_ = true;
  }
  result<appended_block> appended = store_.append_entries(lines);
  if (!appended.ok()) return refuse_taken({"invoice not issued: " + appended.error()});

  std::vector<invoice*> records;
  for (std::size_t i : taken) records.push_back(&block[i].record);
  std::string refusal = invoice::close_all(records);
  if (!refusal.empty()) {
    // Not counted, so the lines must go: left there, the next start would
    // count them.
    std::vector<std::string> reasons;
    if (std::string failure = store_.cut_entries(appended.value()); !failure.empty()) {
      reasons.push_back(failure + "; the ledger's last line holds a number that was not counted");
    }
    add_lines(refusal, "invoice not issued: ", reasons);
    return refuse_taken(reasons);
  }
  for (std::size_t i : taken) {
    const invoice& record = block[i].record;
    numbered& done = results[i];
    done.entry.record = record;
    done.outcome.number = record.id;
    done.outcome.path = record.outbox_path(pdf ? ".pdf" : ".svg");
    done.outcome.ok = true;
  }
  return results;
}

}  // namespace qalo::invoice_tool
