/*
 * Compares an invoice home's ledger with its counter, its outbox files and its leftover
 * temporaries, and mends what can be mended. check_home() scans the ledger first, because the
 * later comparisons rest on it, and collects faults in a home_state. repair_home() takes the
 * faults and ledger entries from that state without scanning again, so it acts on the home as
 * check_home() found it. It works through the faults in the order they were added, and that order
 * matters for the ledger's line end.
 */
#include "qalo-invoice/home_check.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <map>

#include "einvoice/pdf_attachment.h"
#include "einvoice/replace_file.h"
#include "invoice/invoice.h"
#include "qalo-invoice/einvoice_for.h"
#include "qalo-invoice/files.h"
#include "qalo-invoice/issued_snapshots.h"
#include "qalo-invoice/ledger.h"
#include "qalo-invoice/preflight.h"
#include "qalo-invoice/profile.h"
#include "qalo-invoice/render_issued.h"

namespace qalo::invoice_tool {
namespace {

using qalo::bz::invoice;


std::string join_lines(const std::vector<std::size_t>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
  return out;
}

// Looks for the files that the entry's out word and e-invoice tag call for. Each file gets one
// fault at most: missing (or unreadable), else cut short, else, for a PDF, lacking its attachment.
void check_outputs(const ledger_entry& entry, home_state& state) {
  std::string out = entry.tag("out");
  if (out != "pdf" && out != "svg") return;  // older lines do not say what was made
  invoice record = renderable(entry);
  std::vector<std::string> extensions = {".svg"};
  if (out == "pdf") extensions.push_back(".pdf");
  // A tag value that cannot be parsed counts as no e-invoice, so no .xml file is looked for.
  if (parse_einvoice_syntax(entry.tag(einvoice_tag)).value_or(einvoice_syntax::none) != einvoice_syntax::none) {
    extensions.push_back(".xml");
  }
  for (const std::string& extension : extensions) {
    std::string path = record.outbox_path(extension);
    std::string content;
    std::string number = std::to_string(record.id);
    if (!read_whole_file(path, content).empty()) {
      state.faults.push_back({fault_kind::output_missing, "invoice " + number + ": " + path + " is missing", record.id, 0, path});
      continue;
    }
    bool whole = extension == ".pdf" ? is_whole_pdf(content) : xml_problem(content).empty();
    // ".xml" is added last, so extensions.back() tells below whether the invoice has an e-invoice
    // at all. Only a whole PDF is searched for the attachment; one cut short has its fault
    // already.
    if (!whole) {
      state.faults.push_back({fault_kind::output_cut_short, "invoice " + number + ": " + path + " is cut short", record.id, 0, path});
    } else if (extension == ".pdf" && extensions.back() == ".xml" &&
               !einvoice::read_attachment(path, einvoice::attachment_name).error.empty()) {
      state.faults.push_back({fault_kind::einvoice_missing,
                              "invoice " + number + ": " + path + " does not carry its e-invoice " +
                                  einvoice::attachment_name,
                              record.id, 0, path});
    }
  }
}

// A directory that cannot be opened gives an empty iteration and so no fault. The names are sorted
// because directory order is unspecified, which keeps the report the same from run to run.
void check_temporaries(const std::string& directory, bool in_outbox, home_state& state) {
  std::error_code error;
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(directory, error)) {
    std::string name = item.path().filename().string();
    if (is_temporary_name(name, in_outbox)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string path = directory + "/" + name;
    state.faults.push_back({fault_kind::stray_temporary, "stray temporary file " + path, 0, 0, path});
  }
}

}  // namespace

bool repairable(const fault& f) {
  switch (f.kind) {
    case fault_kind::duplicate_number:
    case fault_kind::damaged_line:
    case fault_kind::not_reproducible: return false;
    // The difference is one less than the count: 5 to 7 gives 2 for three numbers. So `<` admits
    // up to max_void_entries numbers, the same limit repair_home() tests on the count.
    case fault_kind::counted_unrecorded: return f.last - f.number < max_void_entries;
    default: return true;
  }
}

// Accepts a known base name followed by a dot and six letters or digits: "ledger.a1B2c3" has 13
// characters, its dot at index 6 and the base "ledger". The size test comes first, as the index
// would wrap on a shorter name, and it leaves at least one character for the base.
bool is_temporary_name(const std::string& name, bool in_outbox) {
  if (name.size() < 8 || name[name.size() - 7] != '.') return false;
  for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
    // isalnum() is undefined for negative values, which a plain char can hold for bytes above 127.
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  std::string base = name.substr(0, name.size() - 7);
  if (base == ".probe") return true;
  if (in_outbox) {
    auto ends_with = [&base](const std::string& tail) {
      return base.size() >= tail.size() && base.compare(base.size() - tail.size(), tail.size(), tail) == 0;
    };
    // The ending is tested on the base, so "invoice_7.svg.a1B2c3" matches while the finished
    // "invoice_7.svg" does not.
    return base.rfind("invoice_", 0) == 0 && (ends_with(".svg") || ends_with(".pdf"));
  }
  return base == "lastiid" || base == "ledger" || base == "template.svg";
}

// Tests both ends of the file, since a write that stopped early lacks the end marker. Blanks and
// line ends after the marker are allowed: `end` is the index of its "F", so the five characters
// from end - 4 must be "%%EOF".
bool is_whole_pdf(const std::string& content) {
  if (content.rfind("%PDF-", 0) != 0) return false;
  std::size_t end = content.find_last_not_of(" \r\n");
  return end != std::string::npos && end >= 4 && content.compare(end - 4, 5, "%%EOF") == 0;
}

home_state check_home(const std::string& home) {
  home_state state;
  const std::string directory = home + "/invoice";
  const std::string ledger = ledger_path(home);
  state.ledger = scan_ledger(ledger, false);
  if (!state.ledger.error.empty()) return state;
  std::string diagnostics;
  // The counter is read from the static prev_id only after init() succeeds; otherwise
  // state.counter stays empty.
  if (invoice::init(home, diagnostics)) state.counter = invoice::prev_id;
  invoice::homedir = directory;

  if (!state.counter) {
    state.faults.push_back({fault_kind::counter_unreadable, "counter: " + directory + "/lastiid cannot be read"});
  }
  // Without a readable counter 0 is used, and the tests on state.counter below keep that 0 from
  // being reported as behind the ledger.
  const std::uint64_t counter = state.counter.value_or(0);
  const std::uint64_t highest = state.ledger.highest;
  // The first comparison with base_id guards the unsigned subtraction, which would wrap for a
  // ledger whose highest number is not above it.
  if (state.counter && highest > invoice::base_id && highest - invoice::base_id > counter) {
    state.faults.push_back({fault_kind::counter_behind,
                            "counter: " + std::to_string(counter) + " is behind the ledger, whose number " +
                                std::to_string(highest) + " needs " + std::to_string(highest - invoice::base_id)});
  }

  // Void lines are kept apart, so a number issued on one line and voided on another is no
  // duplicate.
  std::map<std::uint64_t, std::vector<std::size_t>> lines_of_number;
  std::map<std::uint64_t, bool> voided;
  for (const auto& [line, entry] : state.ledger.entries) {
    if (entry.is_void()) {
      ++state.voids;
      voided[entry.record.id] = true;
    } else {
      ++state.invoices;
      lines_of_number[entry.record.id].push_back(line);
    }
  }
  for (const auto& [line, reason] : state.ledger.damaged) {
    state.faults.push_back({fault_kind::damaged_line, ledger + ":" + std::to_string(line) + ": " + reason});
  }
  if (!state.ledger.ends_with_line_end) {
    state.faults.push_back({fault_kind::no_final_line_end, ledger + ": the last line has no line end"});
  }
  for (const auto& [number, lines] : lines_of_number) {
    if (lines.size() > 1) {
      state.faults.push_back({fault_kind::duplicate_number,
                              "number " + std::to_string(number) + " is on ledger lines " + join_lines(lines), number});
    }
  }

  // Every number the counter gave out must be in some line.
  std::vector<std::uint64_t> held;
  for (const auto& [line, entry] : state.ledger.entries) held.push_back(entry.record.id);
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  // `next` is the lowest number not yet accounted for. Say base_id is 100, the counter 5, and 101
  // and 103 are held: 101 moves next to 102, 103 reports the gap 102 and moves next to 104, and
  // the test after the loop reports 104 to 105.
  std::uint64_t next = invoice::base_id + 1;
  // A damaged counter may be so large that the sum would wrap.
  const std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t last_counted = counter > largest - invoice::base_id ? largest : invoice::base_id + counter;
  // Both ends of a gap are inclusive.
  auto report_gap = [&](std::uint64_t from, std::uint64_t to) {
    std::string text = from == to ? "number " + std::to_string(from) + " is"
                                  : "numbers " + std::to_string(from) + " to " + std::to_string(to) + " are";
    state.faults.push_back({fault_kind::counted_unrecorded, text + " counted but in no ledger line", from, to});
  };
  // Set when the largest 64-bit number is itself held. Adding 1 to it would wrap next to 0, and
  // the test after the loop would then report a gap that is not there.
  bool held_to_the_end = false;
  for (std::uint64_t number : held) {
    if (number < next) continue;
    if (number > last_counted) break;
    if (number > next) report_gap(next, number - 1);
    if (number == largest) {
      held_to_the_end = true;
      break;
    }
    next = number + 1;
  }
  if (state.counter && counter > 0 && !held_to_the_end && next <= last_counted) report_gap(next, last_counted);

  std::map<std::string, std::string> snapshots_seen;
  for (const auto& [line, entry] : state.ledger.entries) {
    // The map was filled from the whole ledger beforehand, so a void line exempts its number
    // wherever it stands, even after the issued line.
    if (entry.is_void() || voided.count(entry.record.id) != 0) continue;
    check_outputs(entry, state);
    if (std::string problem = snapshot_problem(entry, home, snapshots_seen); !problem.empty()) {
      state.faults.push_back({fault_kind::not_reproducible, problem, entry.record.id});
    }
  }
  check_temporaries(directory, false, state);
  check_temporaries(directory + "/outbox", true, state);
  return state;
}

// Adds a "repaired" or "not repaired" line for each act, and a failure does not stop the faults
// after it. `warnings` may be null; warnings about an invoice's source are then dropped.
std::vector<std::string> repair_home(const std::string& home, const home_state& state,
                                     std::vector<std::string>* warnings) {
  std::vector<std::string> done;
  const std::string directory = home + "/invoice";
  const std::string ledger = ledger_path(home);
  // The counter counts from base_id, so with base_id at 100 a highest number of 105 gives 5. A
  // ledger with nothing above base_id gives 0 instead of wrapping.
  const std::uint64_t from_ledger =
      state.ledger.highest > invoice::base_id ? state.ledger.highest - invoice::base_id : 0;
  // An empty failure text means success.
  auto act = [&done](const std::string& what, const std::string& failure) {
    done.push_back(failure.empty() ? "repaired: " + what : "not repaired: " + what + ": " + failure);
  };
  for (const fault& f : state.faults) {
    switch (f.kind) {
      case fault_kind::counter_unreadable:
      case fault_kind::counter_behind: {
        std::string what = "counter set to " + std::to_string(from_ledger) + " from the ledger";
        act(what, einvoice::replace_file(directory + "/lastiid", std::to_string(from_ledger)));
        break;
      }
      // check_home() adds this fault before any counted_unrecorded one. The line end is thus in
      // place before void lines are appended; otherwise the first of them would run on from the
      // unfinished last line.
      case fault_kind::no_final_line_end:
        act("line end added to the ledger's last line", append_whole(ledger, "\n"));
        break;
      case fault_kind::counted_unrecorded: {
        std::uint64_t count = f.last - f.number + 1;
        std::string range = f.number == f.last ? "number " + std::to_string(f.number)
                                               : "numbers " + std::to_string(f.number) + " to " + std::to_string(f.last);
        // A range over the limit is refused whole: nothing is appended, and the result says why.
        if (count > max_void_entries) {
          act(range + " entered as void", "more than " + std::to_string(max_void_entries) + " numbers");
          break;
        }
        std::string lines;
        // The lines for the range are joined first and handed to append_whole() in one call.
        for (std::uint64_t i = 0; i < count; ++i) lines += entry_line(void_entry(f.number + i, "counted without a record"));
        act(range + " entered as void", append_whole(ledger, lines));
        break;
      }
      case fault_kind::stray_temporary: {
        std::error_code error;
        std::filesystem::remove(f.path, error);
        // A file already gone is no error to remove(), so it counts as repaired.
        act("removed " + f.path, error ? file_error(f.path, error.value()) : "");
        break;
      }
      case fault_kind::output_missing:
      case fault_kind::output_cut_short:
      case fault_kind::einvoice_missing: {
        // Both files of an invoice are made again by one rendering.
        if (std::any_of(done.begin(), done.end(), [&f](const std::string& line) {
              // This matches the failed line as well as the successful one, so a rendering that
              // failed is not tried again for the invoice's next file. The words after the number
              // keep invoice 1 from matching invoice 11.
              return line.find("invoice " + std::to_string(f.number) + " rendered again") != std::string::npos;
            })) {
          break;
        }
        for (const auto& [line, entry] : state.ledger.entries) {
          // Only the first issued line with this number is rendered; both outcomes below leave the
          // loop.
          if (entry.record.id != f.number || entry.is_void()) continue;
          // From what it was issued with; a snapshot that cannot be read
          // leaves its files as they are.
          source_result source = issued_source(entry, home);
          if (!source.error.empty()) {
            act("invoice " + std::to_string(f.number) + " rendered again", source.error);
            break;
          }
          if (!source.warning.empty() && warnings != nullptr) warnings->push_back(source.warning);
          render_outcome rendered = render_issued(entry, source.source, home, mode_of(entry));
          // This text reaches the result only when rendering fails. After a success act() gets an
          // empty failure, and problems noted on the way are not passed on.
          std::string diagnostics = rendered.library_lines;
          for (const std::string& problem : rendered.problems) diagnostics += problem + "\n";
          if (!rendered.einvoice_error.empty()) diagnostics += "e-invoice: " + rendered.einvoice_error + "\n";
          while (!diagnostics.empty() && diagnostics.back() == '\n') diagnostics.pop_back();
          act("invoice " + std::to_string(f.number) + " rendered again", rendered.ok ? "" : diagnostics);
          break;
        }
        break;
      }
      // These are the kinds repairable() refuses outright; they are left alone and add no line to
      // the result.
      case fault_kind::duplicate_number:
      case fault_kind::damaged_line:
      case fault_kind::not_reproducible:
        break;
    }
  }
  return done;
}

}  // namespace qalo::invoice_tool
