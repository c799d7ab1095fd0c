// Ledger and payments lines changed after they were written, one character
// to another that still reads (a flipped bit, a careless edit), two swapped,
// or their check word cut: check reports each as damage and --repair leaves
// it, list and owed report it and count without it, paid refuses what it
// names or pays without it. Lines as older versions wrote them, without the
// word, read as they always did, beside new ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "home_fixture.h"
#include "tool_runner.h"

namespace qalo::faults {
namespace {

using invoice_tool::testing::lines_of;
using invoice_tool::testing::read_file;
using invoice_tool::testing::run_result;
using invoice_tool::testing::run_tool;
using invoice_tool::testing::temp_dir;
using invoice_tool::testing::without_check_words;
using invoice_tool::testing::write_file;

class CheckWords : public ::testing::Test {
 protected:
  // Two invoices of 120.00, the first paid 45.00.
  void SetUp() override {
    ASSERT_EQ(run_tool(invoice_tool::testing::init_args(home())).status, 0);
    for (int i = 0; i < 2; ++i) {
      run_result r = run({"issue", "--svg-only", "--issue-date", "2026-12-18", "--due-date", "2027-01-17",
                          "--client-ref", "Client", "--concept", "Work", "--subtotal", "100", "--vat", "20"});
      ASSERT_EQ(r.status, 0) << r.err;
    }
    ASSERT_EQ(run({"paid", "16671", "--amount", "45", "--date", "2026-12-19"}).status, 0);
  }

  std::string home() const { return dir_.path(); }
  std::string ledger_path() const { return home() + "/invoice/ledger"; }
  std::string payments_path() const { return home() + "/invoice/payments"; }
  std::string ledger() const { return read_file(ledger_path()).value_or("<missing>"); }
  std::string payments() const { return read_file(payments_path()).value_or("<missing>"); }

  run_result run(std::vector<std::string> args) const {
    args.insert(args.begin() + 1, {"--home", home()});
    return run_tool(args);
  }

 private:
  temp_dir dir_;
};

// `text` with its line `line` (from 1) changed by replacing `from` with `to`.
std::string edited(const std::string& text, std::size_t line, const std::string& from, const std::string& to) {
  std::vector<std::string> lines = lines_of(text);
  std::string& changed = lines.at(line - 1);
  const std::size_t at = changed.find(from);
  EXPECT_NE(at, std::string::npos) << from << " in " << changed;
  if (at != std::string::npos) changed.replace(at, from.size(), to);
  std::string all;
  for (const std::string& each : lines) all += each + "\n";
  return all;
}

// The last word of line `line` of `text`.
std::string last_word(const std::string& text, std::size_t line) {
  const std::string of = lines_of(text).at(line - 1);
  return of.substr(of.rfind(' ') + 1);
}

TEST_F(CheckWords, ALineChangedAfterItWasWrittenIsDamage) {
  const std::string fresh_ledger = ledger();
  const std::string fresh_payments = payments();
  const std::string mismatch = "its check word does not match its content";
  const std::string word_2 = last_word(fresh_ledger, 2);
  const std::string payment_word = last_word(fresh_payments, 1);
  const std::string cut_form = " (%# and 8 lower-case hex digits, the line's last word)";
  const struct {
    const char* what;
    bool in_ledger;  // else in the payments file, its first line
    std::string from, to;
    std::string reason;
  } cases[] = {
      {"a digit of the subtotal", true, " 100 20 1 ", " 900 20 1 ", mismatch},
      {"a Base58 letter of the client", true, " aaM3rNR9 ", " abM3rNR9 ", mismatch},
      {"two digits of the VAT swapped", true, " 100 20 1 ", " 100 02 1 ", mismatch},
      {"a digit of the word", true, word_2, word_2.substr(0, 9) + (word_2[9] == '1' ? "2" : "1"), mismatch},
      {"the word cut", true, word_2, word_2.substr(0, 6), "its check word is damaged: " + word_2.substr(0, 6) + cut_form},
      {"the blank before the word", true, " " + word_2, "1" + word_2,
       "its check word is damaged: vat_rate=201" + word_2 + cut_form},
      {"a digit of the amount", false, "amount=45.00", "amount=49.00", mismatch},
      {"two digits of the amount swapped", false, "amount=45.00", "amount=54.00", mismatch},
      {"a digit of the date", false, "date=2026-12-19", "date=2026-12-18", mismatch},
      {"the payment's word cut", false, payment_word, payment_word.substr(0, 3),
       "its check word is damaged: " + payment_word.substr(0, 3) + cut_form},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(ledger_path(), c.in_ledger ? edited(fresh_ledger, 2, c.from, c.to) : fresh_ledger);
    write_file(payments_path(), c.in_ledger ? fresh_payments : edited(fresh_payments, 1, c.from, c.to));
    const std::string damaged_ledger = ledger();
    const std::string damaged_payments = payments();
    const std::string told = c.in_ledger ? ledger_path() + ":2: " + c.reason : payments_path() + ":1: " + c.reason;

    run_result check = run({"check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, c.in_ledger ? "counter 2, ledger 1 invoice, 0 void\n" + told + " (number 16672)\n1 problem\n"
                                     : "counter 2, ledger 2 invoices, 0 void\n" + told + "\n1 problem\n");
    run_result repair = run({"check", "--repair"});
    EXPECT_EQ(repair.status, 1);
    EXPECT_EQ(repair.out, check.out) << "a damaged line is left to a person";
    EXPECT_EQ(ledger(), damaged_ledger);
    EXPECT_EQ(payments(), damaged_payments);

    // What the damaged line holds is not counted: the ledger's second
    // invoice, or the payment of the first.
    run_result list = run({"list", "--format", "tsv"});
    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(list.err, told + "\n");
    const std::string first_row = "16671\t2026-12-18\t2027-01-17\tClient\tWork\t100.00\t20.00\t20\t120.00\t";
    const std::string second_row = "16672\t2026-12-18\t2027-01-17\tClient\tWork\t100.00\t20.00\t20\t120.00\t120.00\topen\n";
    EXPECT_EQ(list.out, "number\tissue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\tvat_rate\ttotal\towed\tstate\n" +
                            (c.in_ledger ? first_row + "75.00\tpart-paid\n" : first_row + "120.00\topen\n" + second_row));
    run_result owed = run({"owed", "--format", "tsv"});
    EXPECT_EQ(owed.status, 1);
    EXPECT_EQ(owed.err, told + "\n");
    const std::string total = c.in_ledger ? "75.00" : "240.00";
    EXPECT_EQ(owed.out, "client\tnot_due\t1-30\t31-60\t61-90\tover_90\ttotal\nClient\t" + total +
                            "\t0.00\t0.00\t0.00\t0.00\t" + total + "\n");

    run_result paid = run({"paid", c.in_ledger ? "16672" : "16671", "--amount", "1"});
    if (c.in_ledger) {
      EXPECT_EQ(paid.status, 1);
      EXPECT_EQ(paid.out, "");
      EXPECT_EQ(paid.err, "qalo-invoice: invoice 16672: not in the ledger\n");
      EXPECT_EQ(payments(), damaged_payments);
    } else {
      EXPECT_EQ(paid.status, 0) << paid.err;
      EXPECT_EQ(paid.out, "payment 2: invoice 16671 paid 1.00 on 2026-12-20; 119.00 owed\n");
    }
    EXPECT_EQ(ledger(), damaged_ledger);
  }
}

// The same home with its lines as older versions wrote them, without the
// word, reads and renders as it does with them; what is added to it then
// has the word, and the two kinds of line read side by side.
TEST_F(CheckWords, OlderLinesWithoutTheWordReadAsBefore) {
  const std::string svg = home() + "/invoice/outbox/invoice__16672_2027-01-17.svg";
  const std::string issued_svg = read_file(svg).value_or("<missing>");
  const std::vector<std::vector<std::string>> reads = {
      {"check"}, {"list"}, {"list", "--format", "json"}, {"owed"}, {"owed", "--format", "tsv"}, {"export"},
      {"export", "--format", "csv"}};
  std::vector<run_result> with_words;
  for (const auto& args : reads) with_words.push_back(run(args));
  EXPECT_EQ(with_words[0].out, "counter 2, ledger 2 invoices, 0 void\nconsistent\n");

  const std::string old_ledger = without_check_words(ledger());
  const std::string old_payments = without_check_words(payments());
  ASSERT_EQ(old_payments, "payment id=1 invoice=16671 date=2026-12-19 amount=45.00\n");
  ASSERT_EQ(old_ledger.find("%#"), std::string::npos);
  write_file(ledger_path(), old_ledger);
  write_file(payments_path(), old_payments);
  for (std::size_t i = 0; i < reads.size(); ++i) {
    SCOPED_TRACE(reads[i][0] + (reads[i].size() > 1 ? " " + reads[i][2] : ""));
    run_result older = run(reads[i]);
    EXPECT_EQ(older.status, 0);
    EXPECT_EQ(older.status, with_words[i].status);
    EXPECT_EQ(older.out, with_words[i].out);
    EXPECT_EQ(older.err, with_words[i].err);
  }
  std::filesystem::remove(svg);
  ASSERT_EQ(run({"render", "16672"}).status, 0);
  EXPECT_EQ(read_file(svg).value_or("<missing>"), issued_svg);

  // New lines after the old ones carry the word.
  ASSERT_EQ(run({"paid", "16671", "--amount", "5", "--date", "2026-12-20"}).status, 0);
  EXPECT_EQ(payments(), old_payments + "payment id=2 invoice=16671 date=2026-12-20 amount=5.00 %#70e3eb99\n");
  run_result issued = run({"issue", "--svg-only", "--issue-date", "2026-12-19", "--due-date", "2027-01-18",
                           "--client-ref", "Client", "--concept", "Work", "--subtotal", "10", "--vat", "2"});
  ASSERT_EQ(issued.status, 0) << issued.err;
  const std::string now = ledger();
  EXPECT_EQ(now.substr(0, old_ledger.size()), old_ledger);
  const std::string word = last_word(now, 3);
  EXPECT_EQ(word.size(), 10u);
  EXPECT_EQ(word.substr(0, 2), "%#") << now;
  run_result check = run({"check"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "counter 3, ledger 3 invoices, 0 void\nconsistent\n");
  run_result owed = run({"owed", "--format", "tsv"});
  EXPECT_EQ(owed.status, 0) << owed.err;
  EXPECT_EQ(owed.out,
            "client\tnot_due\t1-30\t31-60\t61-90\tover_90\ttotal\nClient\t202.00\t0.00\t0.00\t0.00\t0.00\t202.00\n");
}

}  // namespace
}  // namespace qalo::faults
