// check weighs each ledger line's lines against its amounts and each credit
// note against what it credits; credit refuses an invoice whose lines and
// amounts disagree, numbering nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

// A home of, issued as SVGs on 2026-12-01:
//   16671 Labour 3 at 100.00, 20% VAT: 300.00 net, 60.00 VAT (line 1);
//   16672 void (line 2);
//   16673 a credit note of one of them: -100.00, -20.00 (line 3);
//   16674 of the one-line form: 10.00 net, 2.00 VAT (line 4);
//   16675 a credit note of another of 16671's: -100.00, -20.00 (line 5).
class CheckCredits : public invoice_home {
 protected:
  // Builds the five ledger lines in the order the edits below count on. Numbers are 16670 plus the
  // counter, so counter 1 is 16671 and counter 5 is 16675.
  void SetUp() override {
    invoice_home::SetUp();
    run({"issue", "--issue-date", "2026-12-01", "--due-date", "2026-12-31", "--client-ref", "Smith", "--item", "Labour",
         "--qty", "3", "--price", "100", "--vat-rate", "20"});
    write_file(invoice_dir() + "/lastiid", "2");
    ASSERT_EQ(run_tool({"check", "--home", home(), "--repair"}).status, 0);
    credit_one();
    run({"issue", "--issue-date", "2026-12-01", "--due-date", "2026-12-31", "--client-ref", "Jones", "--concept",
         "Boiler repair", "--subtotal", "10", "--vat", "2"});
    credit_one();
    ASSERT_EQ(lines_of(ledger()).size(), 5u);
  }

  void run(std::vector<std::string> args) {
    // The options go in right behind the command word, so args must not be empty, and a positional
    // such as 16671 still follows them. A failing ASSERT leaves only this helper; the count of
    // five lines at the end of SetUp() catches a home left incomplete.
    args.insert(args.begin() + 1, {"--home", home(), "--svg-only"});
    run_result r = run_tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  void credit_one() {
    run({"credit", "16671", "--reason", "One day too many", "--item", "Labour", "--qty", "1", "--price", "100",
         "--vat-rate", "20"});
  }

  // Replaces `from` by `to` on ledger line `line` (from 1), which then
  // stands for a line an older version wrote, without a check word.
  void edit_line(std::size_t line, const std::string& from, const std::string& to) {
    std::vector<std::string> lines = lines_of(ledger());
    std::string& text = lines.at(line - 1);
    // The check word has to go first: with it the edited line would no longer match, and check
    // would tell that damage instead of the disagreement under test.
    text = without_check_words(text);
    const std::size_t at = text.find(from);
    // Without this, an edit whose text is not on the line would pass unnoticed and its case would
    // test nothing. Only the first occurrence is replaced.
    ASSERT_NE(at, std::string::npos) << from << " in " << text;
    text.replace(at, from.size(), to);
    std::string all;
    for (const std::string& each : lines) all += each + "\n";
    write_file(invoice_dir() + "/ledger", all);
  }

  std::size_t outbox_files() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(invoice_dir() + "/outbox")) ++n;
    return n;
  }
};

// Credit notes count as invoices here: 16671, 16673, 16674 and 16675 make 4, and 16672 is the void
// one.
const std::string summary = "counter 5, ledger 4 invoices, 1 void\n";
const std::string labour_1 = R"("qty":"1","unit":"C62","price":"100")";
const std::string labour_2 = R"("qty":"2","unit":"C62","price":"100")";

TEST_F(CheckCredits, AConsistentHomeOfCreditNotes) {
  run_result r = run_tool({"check", "--home", home()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, summary + "consistent\n");
}

TEST_F(CheckCredits, LinesAgainstAmountsAndCreditNotesAgainstWhatTheyCredit) {
  struct edit {
    std::size_t line;
    std::string from, to;
  };
  struct damage_case {
    const char* what;
    std::vector<edit> edits;
    std::string found;  // the fault lines
  };
  // Sums to follow: quantity 4 at 100.00 and 20% is 400.00 and 80.00. Of 16671's total of 360.00,
  // 16673 credits 120.00; raising 16675 to 300.00 + 60.00 makes 480.00, and raising 16673 to
  // 400.00 + 80.00 beside 16675's 120.00 makes 600.00. In the 480.00 case the lines are edited
  // along with the amounts, so that they still agree and the excess is the one fault.
  const damage_case cases[] = {
      {"an invoice's lines", {{1, R"("qty":"3")", R"("qty":"4")"}},
       "invoice 16671: its lines come to net 400.00 and VAT 80.00, but its ledger line holds net 300.00 and VAT "
       "60.00\n"},
      {"an invoice's amounts", {{1, " 300 60 1 ", " 300 61 1 "}},
       "invoice 16671: its lines come to net 300.00 and VAT 60.00, but its ledger line holds net 300.00 and VAT "
       "61.00\n"},
      {"a credit note's lines", {{3, labour_1, labour_2}},
       "invoice 16673: its lines credit net 200.00 and VAT 40.00, but its ledger line holds net -100.00 and VAT "
       "-20.00\n"},
      {"no such invoice", {{3, "credits=16671", "credits=5"}}, "invoice 16673: credits invoice 5, which is in no ledger line\n"},
      {"a void one", {{3, "credits=16671", "credits=16672"}}, "invoice 16673: credits invoice 16672, which is void\n"},
      {"itself", {{3, "credits=16671", "credits=16673"}}, "invoice 16673: credits itself\n"},
      {"a later number", {{3, "credits=16671", "credits=16699"}}, "invoice 16673: credits invoice 16699, a later number\n"},
      {"a credit note", {{5, "credits=16671", "credits=16673"}},
       "invoice 16675: credits invoice 16673, which is a credit note\n"},
      {"amounts of the wrong sign", {{3, " -100 -20 1 ", " 100 20 1 "}},
       "invoice 16673: a credit note whose amounts are not negative: net 100.00 and VAT 20.00\n"},
      {"more than the invoice's total, lines and all", {{5, labour_1, R"("qty":"3","unit":"C62","price":"100")"},
                                                       {5, " -100 -20 1 ", " -300 -60 1 "}},
       "invoice 16671: 480.00 credited by credit notes 16673, 16675 is more than its total 360.00\n"},
      {"more than its total by amounts alone", {{3, " -100 -20 1 ", " -400 -80 1 "}},
       "invoice 16671: 600.00 credited by credit notes 16673, 16675 is more than its total 360.00\n"
       "invoice 16673: its lines credit net 100.00 and VAT 20.00, but its ledger line holds net -400.00 and VAT "
       "-80.00\n"},
      {"a credit note of the one-line form's total", {{5, "credits=16671", "credits=16674"}},
       "invoice 16674: 120.00 credited by credit note 16675 is more than its total 12.00\n"},
  };
  const std::string fresh = ledger();
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the whole ledger, so edits add up only within a case.
    write_file(invoice_dir() + "/ledger", fresh);
    for (const edit& e : c.edits) edit_line(e.line, e.from, e.to);
    const std::string edited = ledger();
    // Each fault is one line of text, so the lines of found give the number in the verdict.
    const std::size_t problems = lines_of(c.found).size();
    const std::string verdict = std::to_string(problems) + (problems == 1 ? " problem\n" : " problems\n");

    run_result found = run_tool({"check", "--home", home()});
    EXPECT_EQ(found.status, 1);
    EXPECT_EQ(found.out, summary + c.found + verdict);
    run_result repair = run_tool({"check", "--home", home(), "--repair"});
    EXPECT_EQ(repair.out, found.out) << "no ledger line is rewritten";
    EXPECT_EQ(ledger(), edited);
    // Three jobs must give the same faults in the same order as the run without -j.
    EXPECT_EQ(run_tool({"check", "--home", home(), "-j", "3"}).out, found.out);
  }
}

// What credit weighs is the lines: lines that are not what was billed
// would credit what never was, so it refuses them before numbering.
TEST_F(CheckCredits, CreditRefusesLinesThatDisagreeWithTheirAmounts) {
  struct refusal_case {
    const char* what;
    std::size_t line;
    std::string from, to;
    std::string err;
  };
  // The first case spoils the invoice being credited, the second a note already taken from it: 2
  // at 100.00 is 200.00 against the 100.00 its ledger line holds, so what is left to credit cannot
  // be worked out.
  const refusal_case cases[] = {
      {"the invoice's", 1, R"("qty":"3")", R"("qty":"4")",
       "qalo-invoice: invoice 16671: its lines come to net 400.00 and VAT 80.00, but its ledger line holds net "
       "300.00 and VAT 60.00, so it cannot be credited\n"},
      {"an earlier credit note's", 3, labour_1, labour_2,
       "qalo-invoice: invoice 16671: what its credit note 16673 took cannot be told: its lines credit net 200.00 and "
       "VAT 40.00, but its ledger line holds net -100.00 and VAT -20.00\n"},
  };
  const std::string fresh = ledger();
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(invoice_dir() + "/ledger", fresh);
    edit_line(c.line, c.from, c.to);
    const std::string edited = ledger();
    const std::size_t files = outbox_files();
    run_result r = run_tool({"credit", "16671", "--home", home(), "--reason", "Cancelled", "--svg-only"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(ledger(), edited);
    // A refused credit must use up no number: the ledger, the counter and the outbox all stay as
    // they were.
    EXPECT_EQ(counter(), "5");
    EXPECT_EQ(outbox_files(), files);
  }
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
