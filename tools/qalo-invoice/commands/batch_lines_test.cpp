// Invoices of lines issued by batch from JSON Lines and from tables of rows
// grouped by an invoice column, against the same invoices issued by issue.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

using pairs = std::vector<std::pair<std::string, std::string>>;

// An invoice as its keys give it: its own, then each line's.
struct invoice_keys_given {
  // The order counts: the due date must stay second, as EveryRouteIssuesTheSameInvoices reads it
  // as own[1] to build file names.
  pairs own;
  // Each line starts with its description: item_args() turns it into the --item that the line's
  // other options follow, and a test reads it with front().
  std::vector<pairs> lines;
};

const std::vector<invoice_keys_given>& three_invoices() {
  static const std::vector<invoice_keys_given> invoices = {
      // The joiner's week of docs/examples/joiner-week.json.
      {{{"issue_date", "2025-03-14"}, {"due_date", "2025-04-13"}, {"tax_point", "2025-03-14"},
        {"client_ref", "Mrs J. Hartley"}, {"cli_addr1", "12 Mill Lane"}, {"town", "Hebden Bridge"},
        {"postcode", "HX7 8AB"}, {"buyer_country", "GB"}, {"order_ref", "Kitchen skirting"},
        {"note", "Thank you for your custom."}},
       {{{"description", "Labour, fitting oak skirting"}, {"qty", "3"}, {"unit", "DAY"}, {"price", "220.00"}, {"vat_rate", "20"}},
        {{"description", "Oak skirting board"}, {"qty", "14"}, {"unit", "MTR"}, {"price", "12.40"}, {"vat_rate", "20"}},
        {{"description", "Box of brass screws"}, {"qty", "1"}, {"unit", "H87"}, {"price", "8.99"}, {"discount", "5"}, {"vat_rate", "20"}},
        {{"description", "Materials: glue, filler, wax"}, {"qty", "1"}, {"price", "46.25"}, {"vat_rate", "20"}},
        {{"description", "Children's car seat"}, {"qty", "1"}, {"unit", "H87"}, {"price", "89.99"}, {"vat_rate", "5"}}}},
      // Standard-rated, zero-rated and exempt lines, a quote in a text.
      {{{"issue_date", "2025-03-17"}, {"due_date", "2025-04-16"}, {"client_ref", "The \"Old\" Mill Trust"},
        {"cli_addr1", "Mill Yard"}, {"buyer_ref", "PO-77"}, {"postcode", "LS2 9JT"}},
       {{{"description", "Survey of the roof"}, {"qty", "2.5"}, {"unit", "HUR"}, {"price", "60"}, {"vat_rate", "20"}},
        {{"description", "Books on local history"}, {"qty", "4"}, {"unit", "H87"}, {"price", "12.99"}, {"zero_rated", "true"}},
        {{"description", "Insurance on the scaffold"}, {"qty", "1"}, {"price", "80.00"}, {"exempt", "Insurance: exempt"}}}},
      // One line.
      {{{"issue_date", "2025-03-18"}, {"due_date", "2025-03-18"}, {"client_ref", "Bob"}, {"cli_addr1", "3 Church Street"}},
       {{{"description", "Call-out"}, {"qty", "1"}, {"price", "75"}, {"vat_rate", "20"}}}},
  };
  return invoices;
}

// Turns the keys into options of issue: underscores become hyphens, so issue_date gives
// --issue-date, while cli_addr1 gives --addr. The invoice's own options come first, then those of
// each line in turn.
std::vector<std::string> item_args(const invoice_keys_given& invoice) {
  std::vector<std::string> args;
  for (const auto& [key, value] : invoice.own) {
    std::string option = key == "cli_addr1" ? "addr" : key;
    for (char& c : option) c = c == '_' ? '-' : c;
    args.insert(args.end(), {"--" + option, value});
  }
  for (const pairs& line : invoice.lines) {
    for (const auto& [key, value] : line) {
      if (key == "description") {
        args.insert(args.end(), {"--item", value});
      } else if (key == "zero_rated") {
        args.push_back("--zero-rated");
      } else {
        std::string option = key;
        for (char& c : option) c = c == '_' ? '-' : c;
        args.insert(args.end(), {"--" + option, value});
      }
    }
  }
  return args;
}

// Escapes the quote alone, so the texts passed in must hold no backslash or control character.
std::string json_text(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\\\"") : std::string(1, c);
  return out + "\"";
}

// Values are written as JSON strings, numbers too ("qty": "3"), except zero_rated, whose text true
// stands unquoted as a JSON boolean.
std::string json_pairs(const pairs& given) {
  std::string out;
  for (const auto& [key, value] : given) {
    out += (out.empty() ? "" : ", ") + json_text(key) + ": " + (key == "zero_rated" ? value : json_text(value));
  }
  return out;
}

// The object holds no line break, so it can serve both as a file for --from and as one line of
// JSON Lines.
std::string json_of(const invoice_keys_given& invoice) {
  std::string lines;
  for (const pairs& line : invoice.lines) lines += (lines.empty() ? "{" : ", {") + json_pairs(line) + "}";
  return "{" + json_pairs(invoice.own) + ", \"lines\": [" + lines + "]}";
}

// A CSV cell, quoted when it must be.
std::string csv_cell(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The invoices as one table, a row per line, the invoice's own values on
// its first row; CSV with CR LF line ends and a byte-order mark.
std::string table_of(const std::vector<invoice_keys_given>& invoices, bool csv) {
  // A key that has no column here would be dropped without notice, so a key added to
  // three_invoices() needs its column too.
  const std::vector<std::string> columns = {
      "invoice", "issue_date", "due_date", "tax_point", "client_ref", "cli_addr1", "town", "postcode", "buyer_country",
      "buyer_ref", "order_ref", "note", "description", "qty", "unit", "price", "discount", "vat_rate", "zero_rated",
      "exempt"};
  const std::string comma = csv ? "," : "\t", end = csv ? "\r\n" : "\n";
  // Tab-separated cells go out unquoted, even The "Old" Mill Trust, so they must hold no tab or
  // line feed.
  auto row = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) text += (i ? comma : "") + (csv ? csv_cell(cells[i]) : cells[i]);
    return text + end;
  };
  std::string table = (csv ? "\xEF\xBB\xBF" : "") + row(columns);
  for (std::size_t n = 0; n < invoices.size(); ++n) {
    for (std::size_t l = 0; l < invoices[n].lines.size(); ++l) {
      std::vector<std::string> cells;
      for (const std::string& column : columns) {
        // The group name stands on each row, since the rows are grouped by it: INV-1 on five rows,
        // INV-2 on three, INV-3 on one. A cell of another column stays empty unless a key below
        // fills it.
        std::string cell = column == "invoice" ? "INV-" + std::to_string(n + 1) : "";
        for (const pairs* given : {l == 0 ? &invoices[n].own : nullptr, &invoices[n].lines[l]}) {
          if (given == nullptr) continue;
          for (const auto& [key, value] : *given) {
            if (key == column) cell = value;
          }
        }
        cells.push_back(cell);
      }
      table += row(cells);
    }
  }
  return table;
}

// A ledger line without its number, the tags that say where in a batch it
// came from, and its check word, which covers them.
std::string as_issued(const std::string& line) {
  // Each tag is removed with the blank before it, so a line that had tags and one that had none
  // end up with the same spacing.
  static const std::regex batch_tags(" (batch|key|seq|line)=[^ ]*");
  return std::regex_replace(without_check_words(line.substr(line.find(' '))), batch_tags, "");
}

class BatchLines : public invoice_home {
 protected:
  std::string file(const std::string& name, const std::string& content) {
    std::string path = home() + "/" + name;
    write_file(path, content);
    return path;
  }
  // The profile's e-invoices on (CII, paid to an IBAN), and the joiner's
  // week issued once with them; what every route issues is compared with
  // that invoice's e-invoice on.
  std::vector<std::string> einvoice_choice() {
    // Both settings come before the probe, so that it is already issued with its e-invoice. The
    // checks are EXPECT, as gtest's ASSERT needs a function that returns void.
    run_result iban = run_tool({"profile", "set", "--home", home(), "iban", "GB29NWBK60161331926819"});
    EXPECT_EQ(iban.status, 0) << iban.err;
    run_result cii = run_tool({"profile", "set", "--home", home(), "einvoice_syntax", "cii"});
    EXPECT_EQ(cii.status, 0) << cii.err;
    run_result probe = run_tool({"issue", "--home", home(), "--from", file("probe.json", json_of(three_invoices()[0]))});
    EXPECT_EQ(probe.status, 0) << probe.err;
    // Nothing to add to the command lines: the choice is kept in the home's profile.
    return {};
  }
};

// Issues the three invoices by five routes and compares each with the first: options of issue (0),
// issue --from JSON (1), then batch from JSON Lines (2), TSV (3) and CSV (4). Numbers differ
// between routes, so they are taken out before the texts are compared.
TEST_F(BatchLines, EveryRouteIssuesTheSameInvoices) {
  const std::vector<std::string> einvoice = einvoice_choice();
  const std::vector<invoice_keys_given>& invoices = three_invoices();
  auto with = [&einvoice](std::vector<std::string> args) {
    args.insert(args.end(), einvoice.begin(), einvoice.end());
    return args;
  };
  // Each route's numbers, in the order of the invoices.
  std::vector<std::vector<std::string>> routes;
  auto numbers_of = [](const run_result& r) {
    std::vector<std::string> numbers;
    for (const std::string& line : lines_of(r.out)) numbers.push_back(line.substr(0, line.find('\t')));
    return numbers;
  };
  // The indexes into the ledger below start from here, so that the probe's line is not taken for a
  // route's.
  const std::size_t before = lines_of(ledger()).size();  // the probe's
  for (bool json : {false, true}) {
    std::vector<std::string> numbers;
    for (std::size_t n = 0; n < invoices.size(); ++n) {
      std::vector<std::string> args = {"issue", "--home", home()};
      if (json) {
        args.insert(args.end(), {"--from", file("i" + std::to_string(n) + ".json", json_of(invoices[n]))});
      } else {
        std::vector<std::string> items = item_args(invoices[n]);
        args.insert(args.end(), items.begin(), items.end());
      }
      run_result r = run_tool(with(args));
      ASSERT_EQ(r.status, 0) << r.err;
      numbers.push_back(numbers_of(r).at(0));
    }
    routes.push_back(numbers);
  }
  std::string jsonl;
  for (const invoice_keys_given& invoice : invoices) jsonl += json_of(invoice) + "\n\n";
  for (const std::string& batch :
       {file("week.jsonl", jsonl), file("week.tsv", table_of(invoices, false)), file("week.csv", table_of(invoices, true))}) {
    // Even with two jobs, the ledger lines and the output must follow the order of the file, since
    // the checks below find invoice n by its place.
    run_result r = run_tool(with({"batch", "-j", "2", "--home", home(), batch}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, batch + ": issued 3, failed 0\n");
    routes.push_back(numbers_of(r));
  }
  const std::vector<std::string> ledger_lines = lines_of(ledger());
  // 5 routes of 3 invoices each. Stopping here on a mismatch keeps the indexes below within the
  // ledger.
  ASSERT_EQ(ledger_lines.size(), before + 15);
  for (std::size_t n = 0; n < invoices.size(); ++n) {
    SCOPED_TRACE("invoice " + std::to_string(n + 1));
    const std::string first = as_issued(ledger_lines[before + n]);
    const std::string due = invoices[n].own[1].second;
    auto pdf_of = [&](const std::string& number) {
      std::string text = pdf_text(outbox("invoice__" + number + "_" + due + ".pdf"));
      return std::regex_replace(text, std::regex(number), "N");
    };
    // The e-invoice beside the PDF, its number aside.
    auto xml_of = [&](const std::string& number) {
      // A missing file reads as empty text, which the LineID check below catches for route 0 and
      // the comparison for the others.
      std::string text = invoice_tool::testing::read_file(outbox("invoice__" + number + "_" + due + ".xml")).value_or("");
      return std::regex_replace(text, std::regex(number), "N");
    };
    const std::string page = pdf_of(routes[0][n]);
    const std::string xml = xml_of(routes[0][n]);
    // Equal texts would prove little if they were empty, so the reference page must show the last
    // line's description, and the reference e-invoice must number as many lines as were given, 5
    // for the first invoice.
    EXPECT_NE(page.find(invoices[n].lines.back().front().second), std::string::npos) << page;
    EXPECT_NE(xml.find("<ram:LineID>" + std::to_string(invoices[n].lines.size()) + "</ram:LineID>"), std::string::npos)
        << xml;
    for (std::size_t route = 1; route < routes.size(); ++route) {
      SCOPED_TRACE("route " + std::to_string(route));
      ASSERT_EQ(routes[route].size(), invoices.size());
      EXPECT_EQ(as_issued(ledger_lines[before + 3 * route + n]), first);
      EXPECT_EQ(pdf_of(routes[route][n]), page);
      EXPECT_EQ(xml_of(routes[route][n]), xml);
    }
  }
  // The batch's own tags: the line of the invoice's first row.
  EXPECT_NE(ledger_lines[before + 7].find(" line=3 "), std::string::npos) << ledger_lines[before + 7];
  EXPECT_NE(ledger_lines[before + 14].find(" line=10 "), std::string::npos) << ledger_lines[before + 14];
}

// A bad invoice is refused with its reasons, each at its row, and the
// others are issued; a file whose rows cannot be grouped is refused whole.
TEST_F(BatchLines, RefusalsSayWhereAndTheRestGoOn) {
  const std::string head = "invoice,issue_date,due_date,client_ref,description,qty,unit,price,vat_rate\n";
  // A7 fails by its second row alone: the empty dates and client there do not conflict with the
  // first row, but the unit is unknown. B2 has two faults in one row, and both are told. C3 has a
  // comma inside quotes and is the one issued.
  const std::string csv = file("week.csv", head +
      "A7,2026-01-05,2026-02-04,Bob,Labour,2,HUR,40,20\n"
      "A7,,,,Parts,1,HRS,9.50,20\n"
      "B2,2026-01-05,2026-02-04,Rob,Labour,1,HUR,40,20\n"
      "B2,,,Bob,Parts,1,H87,0,20\n"
      "C3,2026-01-05,2026-02-04,Ann,\"Labour, two days\",2,DAY,200,20\n");
  run_result r = run_tool({"batch", "--home", home(), csv});
  EXPECT_EQ(r.status, 1);
  // The two refused invoices before it use up no number: C3 gets the same one that the first
  // invoice of AKilledGroupedBatchResumes gets.
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice__16671_2026-02-04.pdf") + "\n");
  EXPECT_EQ(r.err, "line 3 of invoice A7 in " + csv + ": unit: 'HRS' is not a known unit code (did you mean HUR?)\n"
                   "line 5 of invoice B2 in " + csv + ": client_ref: 'Bob' differs from 'Rob' on line 4\n"
                   "line 5 of invoice B2 in " + csv + ": price: '0' is not above 0\n" +
                   csv + ": issued 1, failed 2\n");

  // Four entries, one to a line: an unknown unit, a misspelled key, a text that is no JSON, and an
  // invoice without lines, given by concept and subtotal, which must still be issued.
  const std::string jsonl = file("week.jsonl",
      "{\"issue_date\": \"2026-01-05\", \"due_date\": \"2026-02-04\", \"client_ref\": \"Bob\", \"lines\": "
      "[{\"description\": \"Labour\", \"qty\": 2, \"unit\": \"HRS\", \"price\": 40, \"vat_rate\": 20}]}\n"
      "{\"issue_date\": \"2026-01-05\", \"due_date\": \"2026-02-04\", \"clent_ref\": \"Bob\", \"lines\": []}\n"
      "not json\n"
      "{\"issue_date\": \"2026-01-05\", \"due_date\": \"2026-02-04\", \"client_ref\": \"Ann\", "
      "\"concept\": \"Labour\", \"subtotal\": \"40\", \"vat_rate\": \"20\"}\n");
  r = run_tool({"batch", "--home", home(), jsonl});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "16672\t" + outbox("invoice__16672_2026-02-04.pdf") + "\n");
  EXPECT_EQ(r.err, jsonl + ":1: lines[0].unit: 'HRS' is not a known unit code (did you mean HUR?)\n" +
                   jsonl + ":2: clent_ref: unknown key (did you mean client_ref?)\n" +
                   jsonl + ":3: is not valid JSON: line 1, column 2: syntax error while parsing value - invalid literal; last read: 'no'\n" +
                   jsonl + ": issued 1, failed 3\n");

  // Here the fault touches the grouping or the shape of the table, so nothing is issued from the
  // file, not even B2 in apart.csv, whose one row stands by itself. The last file has two faults,
  // to show that reading goes on past the first.
  const struct {
    const char* name;
    std::string content;
    std::vector<std::string> err;  // each line after the file's name
  } whole_refusals[] = {
      {"apart.csv", head + "A7,2026-01-05,2026-02-04,Bob,Labour,2,HUR,40,20\nB2,2026-01-05,2026-02-04,Rob,x,1,H87,1,20\n"
                           "A7,,,,Parts,1,H87,9.50,20\n",
       {":4: invoice A7 began on line 2: its rows must be together"}},
      {"open.csv", head + "A7,2026-01-05,2026-02-04,\"Bob,Labour,2,HUR,40,20\n", {":2: a quoted cell is not closed by the end of the file"}},
      {"subtotal.tsv", "invoice\tissue_date\tdue_date\tclient_ref\tdescription\tqty\tprice\tsubtotal\n"
                      "A\t2026-01-05\t2026-02-04\tBob\tLabour\t2\t40\t\n",
       {":1: column 'subtotal' is only for files without an 'invoice' column"}},
      {"rows.tsv", "invoice\tissue_date\tdue_date\tclient_ref\tdescription\tqty\tprice\n"
                       "\t2026-01-05\t2026-02-04\tBob\tLabour\t2\t40\nA\tx\n",
       {":2: invoice: must not be empty", ":3: 2 cells where the header has 7"}},
  };
  for (const auto& c : whole_refusals) {
    SCOPED_TRACE(c.name);
    const std::string path = file(c.name, c.content);
    run_result refused = run_tool({"batch", "--home", home(), path});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    // Every fault of the file's rows is told, each at its line.
    std::string err;
    for (const std::string& line : c.err) err += path + line + "\n";
    // The whole text is compared, so the closing line with the counts of issued and failed must be
    // absent as well.
    EXPECT_EQ(refused.err, err);
  }
  // One line from week.csv and one from week.jsonl; the files refused whole have added none.
  EXPECT_EQ(lines_of(ledger()).size(), 2u);
}

// A grouped batch killed while it renders resumes: the invoice issued
// whole is skipped, the one numbered has its files made, the rest issued.
TEST_F(BatchLines, AKilledGroupedBatchResumes) {
  const std::string tsv = file("week.tsv", table_of(three_invoices(), false));
  std::string bin = home() + "/bin", marks = home() + "/marks", go = home() + "/never";
  ASSERT_EQ(run_program({"mkdir", bin, marks}).status, 0);
  // The script counts the marks, then adds its own: the first call sees 0 and converts at once,
  // the second sees 1 and waits for a file that the test does not create. It runs the real
  // converter by its full path, as the name alone could find the script again through PATH.
  write_converter(bin, "#!/bin/sh\nn=$(ls \"$MARKS\" | wc -l)\ntouch \"$MARKS/$n\"\n"
                       "if [ \"$n\" -ge 1 ]; then while [ ! -e \"$GO\" ]; do sleep 0.01; done; fi\n"
                       "exec /usr/bin/rsvg-convert \"$@\"\n");
  {
    // One job keeps the conversions one after another, so a second mark means that the first
    // conversion is over.
    tool_process batch({"batch", "-j", "1", "--home", home(), tsv},
                       {"PATH=" + bin + ":/usr/bin:/bin", "MARKS=" + marks, "GO=" + go});
    while (lines_of(run_program({"ls", marks}).out).size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The second invoice is now caught in the middle of its conversion. SIGKILL cannot be handled,
    // so the batch gets no chance to finish the work in hand.
    batch.send(SIGKILL);
    EXPECT_EQ(batch.wait().signal, SIGKILL);
  }
  // The second invoice already has its line although its PDF was not finished; the third has none.
  ASSERT_EQ(lines_of(ledger()).size(), 2u);
  run_result again = run_tool({"batch", "--home", home(), tsv});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "16672\t" + outbox("invoice__16672_2025-04-16.pdf") + "\n16673\t" +
                           outbox("invoice__16673_2025-03-18.pdf") + "\n");
  EXPECT_EQ(again.err, tsv + ":2: already issued as invoice 16671; skipped (--again issues it again)\n" + tsv +
                           ":7: already issued as invoice 16672; its files were missing and are made again\n" + tsv +
                           ": issued 1, failed 0, skipped 1 already issued, made again 1\n");
  // Making files again adds no ledger line: two are from the killed run and one is the third
  // invoice's.
  EXPECT_EQ(lines_of(ledger()).size(), 3u);
  EXPECT_EQ(counter(), "3");
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
