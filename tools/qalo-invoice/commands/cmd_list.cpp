#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "invoice/invoice.h"
#include "qalo-invoice/input/amount_text.h"
#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/commands/shared_options.h"
#include "qalo-invoice/cli/exit_status.h"
#include "qalo-invoice/input/invoice_number.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/home/ledger_scan.h"
#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/cli/table.h"

namespace qalo::invoice_tool {
namespace {

const std::vector<column>& listing_columns() {
  static const std::vector<column> columns = {
      {"number", true},    {"issue_date", false}, {"due_date", false},
      {"client_ref", false}, {"concept", false},  {"subtotal", true},
      {"total_vat", true}, {"vat_rate", true},    {"total", true},
      {"state", false},
  };
  return columns;
}

std::string state_of(const ledger_entry& entry) {
  if (entry.is_void()) return "void";
  return entry.record.closed ? "closed" : "open";
}

// The text form holds no total, so it is the sum, as close() makes it. A
// void entry holds only its number.
row listing_row(const ledger_entry& entry) {
  const qalo::bz::invoice& record = entry.record;
  if (entry.is_void()) return {std::to_string(record.id), "", "", "", "", "", "", "", "", "void"};
  return {std::to_string(record.id),
          escape_cell(record.issue_date),
          escape_cell(record.due_date),
          escape_cell(record.client_ref),
          escape_cell(record.concept),
          amount_text(record.subtotal),
          amount_text(record.total_vat),
          escape_cell(entry.tag(tags::vat_rate)),
          amount_text(record.subtotal + record.total_vat),
          state_of(entry)};
}

// A number the ledger keeps as text (the VAT rate) as a JSON number, or
// null when it is absent or not a plain decimal.
nlohmann::json number_or_null(const std::string& text) {
  if (text.empty() || text.find_first_not_of("-0123456789.") != std::string::npos) return nullptr;
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0') return nullptr;
  return value;
}

// The listing's columns as typed values: amounts as the ledger holds them,
// the total to the penny as the table shows it; for a void entry all but
// the number and the state are null.
nlohmann::json listing_object(const ledger_entry& entry) {
  const qalo::bz::invoice& record = entry.record;
  nlohmann::json object = nlohmann::json::object();
  object["number"] = record.id;
  if (entry.is_void()) {
    for (const char* key : {"issue_date", "due_date", "client_ref", "concept", "subtotal", "total_vat", "vat_rate",
                            "total"}) {
      object[key] = nullptr;
    }
  } else {
    object["issue_date"] = record.issue_date;
    object["due_date"] = record.due_date;
    object["client_ref"] = record.client_ref;
    object["concept"] = record.concept;
    object["subtotal"] = record.subtotal;
    object["total_vat"] = record.total_vat;
    object["vat_rate"] = number_or_null(entry.tag(tags::vat_rate));
    object["total"] = std::round((record.subtotal + record.total_vat) * 100) / 100;
  }
  object["state"] = state_of(entry);
  return object;
}

// Which entries the listing shows.
struct listing_filter {
  std::uint64_t from = 0;
  std::uint64_t to = UINT64_MAX;
  std::optional<std::string> client;

  bool keeps(const ledger_entry& entry) const {
    if (entry.record.id < from || entry.record.id > to) return false;
    if (!client) return true;
    return !entry.is_void() && entry.record.client_ref.find(*client) != std::string::npos;
  }
};

enum class listing_format { table, tsv, json };

// The formats --format takes, each with what its help says of it.
struct format_choice {
  std::string_view name;
  listing_format format;
  std::string_view note;
};
constexpr format_choice format_choices[] = {
    {"table", listing_format::table, " (aligned columns, the default)"},
    {"tsv", listing_format::tsv, ""},
    {"json", listing_format::json, "\n(one array of objects, amounts as numbers)"},
};

// The formats' names, blank-separated, for parsing and completion.
std::string_view format_names() {
  static const std::string names = [] {
    std::string all;
    for (const format_choice& choice : format_choices) all += (all.empty() ? "" : " ") + std::string(choice.name);
    return all;
  }();
  return names;
}

// The option's help: each format with its note, the last after ", or ".
std::string format_help() {
  std::string help;
  const std::size_t count = std::size(format_choices);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) help += i + 1 == count ? ", or " : ", ";
    help += std::string(format_choices[i].name) + std::string(format_choices[i].note);
  }
  return help;
}

struct list_args : command_args {
  listing_format format = listing_format::table;
  std::uint64_t from = 0;
  std::uint64_t to = UINT64_MAX;
  std::optional<std::string> client;
};

// A --format value; refused whole, as the problem names the format.
std::string read_format(command_args& args, std::string_view, const std::string& value) {
  for (const format_choice& choice : format_choices) {
    if (choice.name == value) {
      static_cast<list_args&>(args).format = choice.format;
      return "";
    }
  }
  return "unknown format '" + value + "' (use " + spelled_choices(format_names()) + ")";
}

std::function<std::string(const std::string&, std::uint64_t&)> invoice_number() {
  return [](const std::string& text, std::uint64_t& number) {
    return read_invoice_number(text, number) ? std::string() : "'" + text + "' is not an invoice number";
  };
}

int run_list(command_context& context);

}  // namespace

const command_def& list_command() {
  static const command_def command{
      "list",
      "list the invoices in the ledger",
      "[--home HOME] [--format FORMAT] [--from N] [--to N] [--client TEXT]",
      "Lists the invoices in HOME/invoice/ledger: number, issue and due date,\n"
      "client, concept, subtotal, VAT, total and state. A damaged line is\n"
      "reported as LEDGER:LINE: reason, and so is a word the tool does not\n"
      "write (a key given twice, an unknown key, a bad value); the listing goes\n"
      "on, and the exit status is 1.\n",
      {
          home_option_entry(),
          {"format", "FORMAT", 1, format_help(), "", format_names(), '\0', read_format},
          {"from", "N", 1, "only invoices numbered N or above", "", {}, '\0',
           to_field(&list_args::from, invoice_number())},
          {"to", "N", 1, "only invoices numbered N or below", "", {}, '\0', to_field(&list_args::to, invoice_number())},
          {"client", "TEXT", 1, "only invoices whose client contains TEXT", "", {}, '\0',
           to_field(&list_args::client)},
      },
      "",
      run_list,
      true,
      env_layout::after,
      {true},
      [] { return std::make_unique<list_args>(); },
  };
  return command;
}

namespace {

int run_list(command_context& context) {
  const list_args& args = context.args<list_args>();
  std::ostream& out = context.out;
  std::ostream& err = context.err;
  std::vector<std::string> problems = context.usage_problems();
  if (!args.positional.empty()) problems.push_back("unexpected argument '" + args.positional.front() + "'");
  if (auto status = context.ready(problems)) return *status;
  const listing_format format = args.format;
  const listing_filter filter{args.from, args.to, args.client};

  // Read without the lock: the ledger only ever grows by whole lines. It is
  // read twice, a line at a time, so that no row is held: first for the
  // problems and the table's widths, then, up to the lines the first
  // reading saw, for the rows.
  const std::string& path = context.paths().ledger;
  table_layout layout(listing_columns());
  result<ledger_summary> first = read_ledger(path, false, [&](std::size_t, const ledger_entry& entry) {
    if (format == listing_format::table && filter.keeps(entry)) layout.widen(listing_row(entry));
  });
  if (!first.ok()) return context.fail(first.error());
  // The damaged lines and the entries' word problems, in the order of
  // their lines.
  const ledger_summary& summary = first.value();
  const std::size_t damaged = summary.damaged.size() + summary.word_problems.size();
  auto broken = summary.damaged.begin();
  auto words = summary.word_problems.begin();
  while (broken != summary.damaged.end() || words != summary.word_problems.end()) {
    const bool damage_first = words == summary.word_problems.end() ||
                              (broken != summary.damaged.end() && broken->first < words->first);
    const auto& [line, text] = damage_first ? *broken++ : *words++;
    err << path << ':' << line << ": " << text << '\n' << std::flush;
  }

  bool first_object = true;
  if (format == listing_format::table) layout.write_header(out);
  if (format == listing_format::tsv) write_tsv_header(out, listing_columns());
  result<ledger_summary> second = read_ledger(
      path, false,
      [&](std::size_t, const ledger_entry& entry) {
        if (!filter.keeps(entry)) return;
        if (format == listing_format::json) {
          // One array, as a whole dump with two blanks of indent writes it.
          // Texts are bytes; one that is not UTF-8 is written with U+FFFD
          // in place.
          std::istringstream lines(
              listing_object(entry).dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
          out << (first_object ? "[\n" : ",\n");
          first_object = false;
          std::string text;
          for (bool first_line = true; std::getline(lines, text); first_line = false) {
            out << (first_line ? "" : "\n") << "  " << text;
          }
        } else if (format == listing_format::tsv) {
          write_tsv_row(out, listing_row(entry));
        } else {
          layout.write_row(out, listing_row(entry));
        }
      },
      summary.lines);
  if (!second.ok()) return context.fail(second.error());
  if (format == listing_format::json) out << (first_object ? "[]\n" : "\n]\n");
  return damaged == 0 ? exit_ok : exit_failed;
}

}  // namespace
}  // namespace qalo::invoice_tool
