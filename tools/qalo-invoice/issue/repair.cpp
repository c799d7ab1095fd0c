#include "qalo-invoice/issue/repair.h"

#include <map>
#include <set>
#include <utility>

#include "invoice/invoice.h"
#include "qalo-invoice/home/issued_snapshots.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/ledger_scan.h"
#include "qalo-invoice/home/payments.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/issue/render_issued.h"

namespace qalo::invoice_tool {

using qalo::bz::invoice;

namespace {

// The first issued entry of each of the numbers whose files are to be made
// again, read from the ledger a line at a time: only these are kept.
std::map<std::uint64_t, issued_invoice> entries_to_render(const home_store& store, const home_state& state) {
  std::map<std::uint64_t, issued_invoice> found;
  for (const fault& f : state.faults) {
    if (f.kind == fault_kind::output_missing || f.kind == fault_kind::output_cut_short ||
        f.kind == fault_kind::einvoice_missing || f.kind == fault_kind::page_changed) {
      found.emplace(f.number, issued_invoice{});
    }
  }
  if (found.empty()) return found;
  std::set<std::uint64_t> unread;
  for (const auto& [number, entry] : found) unread.insert(number);
  // A ledger that cannot be read now leaves those invoices without an
  // entry: they are told as not rendered.
  (void)store.read_entries([&](std::size_t, issued_invoice& entry) {
    if (entry.is_void() || unread.erase(entry.record.id) == 0) return;
    found[entry.record.id] = std::move(entry);
  });
  for (std::uint64_t number : unread) found.erase(number);
  return found;
}

// Enters the numbers of `f`, counted without a record, in the ledger of
// `store` as void. "" or why they are not.
std::string enter_void(const fault& f, home_store& store) {
  if (!f.refused.empty()) return f.refused;
  std::uint64_t count = f.last - f.number + 1;
  if (count > max_void_entries) return "more than " + std::to_string(max_void_entries) + " numbers";
  std::vector<issued_invoice> voids;
  for (std::uint64_t i = 0; i < count; ++i) voids.push_back(void_entry(f.number + i, "counted without a record"));
  result<appended_block> appended = store.append_entries(voids);
  return appended.ok() ? "" : appended.error();
}

// Renders the files of `entry` again, in `stage`, from what it was issued
// with (its snapshot's warning into `warnings`, when given); a snapshot
// that cannot be read leaves its files as they are. "" or why they are not
// made: the rendering's lines, its problems and its e-invoice's.
std::string render_again(const issued_invoice& entry, const home_store& store, const home_paths& paths,
                         render_stage& stage, std::vector<std::string>* warnings) {
  result<issued_from> source = issued_source(entry, store, paths);
  if (!source.ok()) return source.error();
  if (!source.value().warning.empty() && warnings != nullptr) warnings->push_back(source.value().warning);
  invoice_outcome rendered = render_issued(entry, source.value().source, paths, mode_of(entry), &stage);
  if (rendered.ok) return "";
  std::string diagnostics = rendered.library_lines;
  for (const std::string& problem : rendered.problems) diagnostics += problem + "\n";
  if (!rendered.einvoice_error.empty()) diagnostics += "e-invoice: " + rendered.einvoice_error + "\n";
  while (!diagnostics.empty() && diagnostics.back() == '\n') diagnostics.pop_back();
  return diagnostics;
}

}  // namespace

std::vector<std::string> repair_home(home_store& store, const home_paths& paths, const home_state& state,
                                     std::vector<std::string>* warnings) {
  std::vector<std::string> done;
  const std::uint64_t from_ledger =
      state.ledger.highest > invoice::base_id ? state.ledger.highest - invoice::base_id : 0;
  auto act = [&done](const std::string& what, const std::string& failure) {
    done.push_back(failure.empty() ? "repaired: " + what : "not repaired: " + what + ": " + failure);
  };
  // Read before the void entries are appended, as check_home() saw it.
  const std::map<std::uint64_t, issued_invoice> to_render = entries_to_render(store, state);
  std::set<std::uint64_t> rendered_again;
  render_stage stage;  // one staging directory for every invoice rendered again
  for (const fault& f : state.faults) {
    switch (f.kind) {
      case fault_kind::counter_unreadable:
      case fault_kind::counter_behind: {
        if (!f.refused.empty()) {
          act("counter set from the ledger", f.refused);
          break;
        }
        std::string what = "counter set to " + std::to_string(from_ledger) + " from the ledger";
        act(what, store.set_counter(from_ledger));
        break;
      }
      case fault_kind::cut_off_line:
        // Under the lock since it was read: the line is still the last; the
        // fault is told only of a ledger read with one.
        act("the ledger's cut-off last line removed", store.repair_tail(*state.ledger.cut_off));
        break;
      case fault_kind::no_final_line_end:
        act("line end added to the ledger's last line", store.end_last_entry());
        break;
      case fault_kind::payments_torn:
        // Closed, not cut back: the file is only ever appended to.
        act("the payments file's cut-short last line closed, not to be read", store.close_torn_payment());
        break;
      case fault_kind::counted_unrecorded:
        act(range_text(f.number, f.last) + " entered as void", enter_void(f, store));
        break;
      case fault_kind::stray_temporary: {
        act("removed " + f.path, remove_tree(f.path));
        break;
      }
      case fault_kind::output_missing:
      case fault_kind::output_cut_short:
      case fault_kind::einvoice_missing:
      case fault_kind::page_changed: {
        // Both files of an invoice are made again by one rendering.
        if (!rendered_again.insert(f.number).second) break;
        auto found = to_render.find(f.number);
        if (found == to_render.end()) break;
        act("invoice " + std::to_string(f.number) + " rendered again",
            render_again(found->second, store, paths, stage, warnings));
        break;
      }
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
      case fault_kind::clients_file:
        break;
    }
  }
  return done;
}

}  // namespace qalo::invoice_tool
