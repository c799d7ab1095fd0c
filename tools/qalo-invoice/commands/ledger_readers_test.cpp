// Every reader of the ledger takes its lines as check does: a last line a
// stopped run cut off holds no invoice, and an entry whose lines disagree
// with its amounts is damaged, its figures counted nowhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

// A home of, issued as SVGs on 2026-12-01, due 2026-12-31:
//   16671 Labour 3 at 100.00, 20% VAT: 300.00 net, 60.00 VAT (line 1);
//   16672 of the one-line form: 10.00 net, 2.00 VAT (line 2);
//   16673 a credit note of one Labour of 16671: -100.00, -20.00 (line 3).
class LedgerReaders : public invoice_home {
 protected:
  void SetUp() override {
    invoice_home::SetUp();
    issue({"issue", "--issue-date", "2026-12-01", "--due-date", "2026-12-31", "--client-ref", "Smith", "--item",
           "Labour", "--qty", "3", "--price", "100", "--vat-rate", "20"});
    issue({"issue", "--issue-date", "2026-12-01", "--due-date", "2026-12-31", "--client-ref", "Jones", "--concept",
           "Boiler repair", "--subtotal", "10", "--vat", "2"});
    issue({"credit", "16671", "--issue-date", "2026-12-01", "--reason", "One day too many", "--item", "Labour",
           "--qty", "1", "--price", "100", "--vat-rate", "20"});
    ASSERT_EQ(lines_of(ledger()).size(), 3u);
  }

  void issue(std::vector<std::string> args) {
    args.insert(args.begin() + 1, {"--home", home(), "--svg-only"});
    run_result r = run_tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  run_result run(std::vector<std::string> args) const {
    args.insert(args.begin() + 1, {"--home", home()});
    return run_tool(args);
  }
  std::string ledger_path() const { return invoice_dir() + "/ledger"; }
  std::string payments() const { return read_file(invoice_dir() + "/payments").value_or("<missing>"); }
  std::set<std::string> outbox_names() const {
    std::set<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(invoice_dir() + "/outbox")) {
      names.insert(item.path().filename().string());
    }
    return names;
  }
};

// What a command must do on the edited home.
struct reader_case {
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;  // its lines, each told after "qalo-invoice: " but by list and owed
};

// `err`'s lines, each after "qalo-invoice: " unless `bare`.
std::string told(const std::string& err, bool bare) {
  std::string all;
  for (const std::string& line : lines_of(err)) all += (bare ? "" : "qalo-invoice: ") + line + "\n";
  return all;
}

// The cut line, whole but for its line end or cut within its words, names
// a number past the counter: list and owed show what they showed before it
// and tell it once, paid, credit and render refuse its number naming it,
// render --missing has nothing to make, export refuses as check does; and
// none of them changes anything.
TEST_F(LedgerReaders, ALineAStoppedRunCutOffIsInNoReadersLedger) {
  const std::string fresh = ledger();
  const std::string list_before = run({"list"}).out;
  const std::string owed_before = run({"owed"}).out;
  const std::string second = lines_of(fresh).at(1);
  const std::string whole = "16674" + second.substr(second.find(' '));
  const std::string cut = ledger_path() +
                          ":4: its last line was cut off by a run stopped while writing it, before its number was "
                          "given out";
  const std::string listed = cut + "; 'qalo-invoice check --repair' removes it";
  const std::string not_held = "not in the ledger (" + cut + ")";
  const reader_case cases[] = {
      {{"list"}, 1, list_before, listed},
      {{"owed"}, 1, owed_before, listed},
      {{"paid", "16674", "--date", "2026-12-10"}, 1, "", "invoice 16674: " + not_held},
      {{"credit", "16674", "--reason", "Wrong", "--svg-only"}, 1, "", "invoice 16674: " + not_held},
      {{"render", "16674"}, 1, "", "invoice 16674 is " + not_held},
      {{"render", "--missing"}, 0, "", ""},
      {{"export"}, 1, "", cut},
  };
  const std::set<std::string> files = outbox_names();
  for (const std::string& tail : {whole, whole.substr(0, whole.size() - 7)}) {
    SCOPED_TRACE(tail);
    for (const reader_case& c : cases) {
      SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
      write_file(ledger_path(), fresh + tail);
      run_result r = run(c.args);
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.out, c.out);
      EXPECT_EQ(r.err, told(c.err, c.args.front() == "list" || c.args.front() == "owed"));
      EXPECT_EQ(ledger(), fresh + tail);
      EXPECT_EQ(counter(), "3");
      EXPECT_EQ(payments(), "<missing>");
      EXPECT_EQ(outbox_names(), files);
    }
  }
}

// A line whose lines and amounts disagree is reported by list and owed in
// check's words, as a damaged line, and counted nowhere (a credit note's
// credits nothing); paid and refund refuse to move money on figures they cannot
// tell.
TEST_F(LedgerReaders, LinesThatDisagreeWithTheirAmountsAreDamaged) {
  const std::string fresh = ledger();
  const std::string list_header =
      "number\tissue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\tvat_rate\ttotal\towed\tstate\n";
  const std::string invoice_owing_all = "16671\t2026-12-01\t2026-12-31\tSmith\tLabour\t300.00\t60.00\t\t360.00\t360.00\topen\n";
  const std::string one_line = "16672\t2026-12-01\t2026-12-31\tJones\tBoiler repair\t10.00\t2.00\t20\t12.00\t12.00\topen\n";
  const std::string credit_note =
      "16673\t2026-12-01\t2026-12-01\tSmith\tCredit note for invoice 16671\t-100.00\t-20.00\t\t-120.00\t\tcredit note\n";
  const std::string owed_header = "client\tnot_due\t1-30\t31-60\t61-90\tover_90\ttotal\n";
  const std::string jones_owes = "Jones\t12.00\t0.00\t0.00\t0.00\t0.00\t12.00\n";
  const std::string smith_owes_all = "Smith\t360.00\t0.00\t0.00\t0.00\t0.00\t360.00\n";
  struct disagree_case {
    const char* what;
    std::size_t line;
    std::string from, to;
    std::string problem;  // check's words of the line
    std::string list;     // list's rows
    std::string owed;     // owed's rows
    std::string paid;     // why paid refuses 16671
    std::string refund;   // why refund refuses credit note 16673, "" as paid
  };
  const std::string own_untold = ", so what is owed of it cannot be told";
  const disagree_case cases[] = {
      {"an invoice's lines", 1, R"("qty":"3")", R"("qty":"4")",
       "invoice 16671: its lines come to net 400.00 and VAT 80.00, but its ledger line holds net 300.00 and VAT 60.00",
       one_line + credit_note, jones_owes, "", ""},
      {"an invoice's amounts", 1, " 300 60 1 ", " 300 61 1 ",
       "invoice 16671: its lines come to net 300.00 and VAT 60.00, but its ledger line holds net 300.00 and VAT 61.00",
       one_line + credit_note, jones_owes, "", ""},
      {"a credit note's lines", 3, R"("qty":"1")", R"("qty":"2")",
       "invoice 16673: its lines credit net 200.00 and VAT 40.00, but its ledger line holds net -100.00 and VAT -20.00",
       invoice_owing_all + one_line, jones_owes + smith_owes_all,
       "invoice 16671: what its credit note 16673 credits cannot be told: its lines credit net 200.00 and VAT 40.00, "
       "but its ledger line holds net -100.00 and VAT -20.00",
       "credit note 16673: its lines credit net 200.00 and VAT 40.00, but its ledger line holds net -100.00 and VAT "
       "-20.00" + own_untold},
  };
  for (const disagree_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Lines as a version before check words wrote them, which nothing but
    // these checks can find fault with.
    std::vector<std::string> lines = lines_of(without_check_words(fresh));
    std::string& text = lines.at(c.line - 1);
    ASSERT_NE(text.find(c.from), std::string::npos) << c.from;
    text.replace(text.find(c.from), c.from.size(), c.to);
    std::string edited;
    for (const std::string& line : lines) edited += line + "\n";
    write_file(ledger_path(), edited);
    const std::string damaged = ledger_path() + ":" + std::to_string(c.line) + ": " + c.problem + "\n";

    run_result check = run({"check"});
    EXPECT_NE(check.out.find("\n" + c.problem + "\n"), std::string::npos) << check.out;
    run_result listed = run({"list", "--format", "tsv"});
    EXPECT_EQ(listed.status, 1);
    EXPECT_EQ(listed.out, list_header + c.list);
    EXPECT_EQ(listed.err, damaged);
    run_result owed = run({"owed", "--format", "tsv"});
    EXPECT_EQ(owed.status, 1);
    EXPECT_EQ(owed.out, owed_header + c.owed);
    EXPECT_EQ(owed.err, damaged);
    run_result paid = run({"paid", "16671", "--date", "2026-12-10"});
    EXPECT_EQ(paid.status, 1);
    EXPECT_EQ(paid.out, "");
    EXPECT_EQ(paid.err, "qalo-invoice: " + (c.paid.empty() ? c.problem + own_untold : c.paid) + "\n");
    run_result refund = run({"refund", "16673", "--date", "2026-12-10"});
    EXPECT_EQ(refund.status, 1);
    EXPECT_EQ(refund.out, "");
    EXPECT_EQ(refund.err, "qalo-invoice: " + (c.refund.empty() ? c.problem + own_untold : c.refund) + "\n");
    EXPECT_EQ(payments(), "<missing>");
    EXPECT_EQ(ledger(), edited);
  }
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
