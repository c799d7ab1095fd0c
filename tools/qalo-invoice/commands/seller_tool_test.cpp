/*
 * Drives the invoice tool from its command line and checks the exit status, the exact text on both
 * output streams, and the files left on disk. The Seller tests share a fixture with a ready home:
 * they issue, batch, render or edit the profile, then look at the counter, the ledger, the outbox
 * and the profile file for what changed or stayed. The InitProfile tests build their homes in
 * temporary directories, since creating a home is what they check. Expected messages are compared
 * whole, so a change of wording in the tool has to be made here too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

// GoogleTest builds a new Seller for each test, and the tests count on a counter of 0 and an empty
// ledger at the start. The first invoice is then 16671 and the next 16672, so a number is 16670
// plus the counter. Cases looped inside one test share one home, so what one case leaves behind is
// seen by the next.
class Seller : public invoice_home {
 protected:
  // The error_code overload makes a missing outbox an empty list instead of an exception; a home
  // that has issued nothing may have no such folder. The order of the names is whatever the
  // directory gives, so sort them before comparing more than one.
  std::vector<std::string> outbox_names() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(invoice_dir() + "/outbox", error)) {
      names.push_back(item.path().filename().string());
    }
    return names;
  }
  // A missing profile reads as "<missing>", so a before-and-after comparison also fails when a
  // command has deleted the file.
  std::string profile_file() const { return read_file(invoice_dir() + "/profile").value_or("<missing>"); }
  // The path is the same on each call, so a second call in a test overwrites the first batch. Call
  // it just before the run that reads it.
  std::string batch_file(const std::string& text) const {
    std::string path = home() + "/batch.tsv";
    write_file(path, text);
    return path;
  }
};

// Follows the error line when the issue command line itself is refused with status 2. Failures
// found later, such as a description that does not fit, come without it.
const std::string try_issue = "Try 'qalo-invoice issue --help'.\n";
const std::string header = "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\tvat_rate\n";

// Every refusal is one line naming what is wrong (the usage hint aside),
// with its exit status, and leaves the counter, the ledger, the outbox and
// the profile as they were.
TEST_F(Seller, BadInputIsRefusedAndChangesNothing) {
  // The arguments are a function, not a list, because the batch cases write their file while
  // building them. Both use the same path, so building them with the table would leave the second
  // file in place for both runs.
  struct refusal {
    const char* what;
    std::function<std::vector<std::string>()> args;
    std::vector<std::string> env;
    int status;
    std::function<std::string()> err;
  };
  // Makes the argument builder for a case from the sample issue: a value of "-" drops the option,
  // another value replaces it, and extra words go at the end. Since "-" is the drop mark, it
  // cannot be passed as a real value here. The inner lambda copies its captures because the
  // parameters are gone by the time it is called.
  auto issue_with = [this](std::vector<std::pair<std::string, std::string>> changes, std::vector<std::string> extra = {}) {
    return [this, changes, extra]() {
      std::vector<std::string> args = sample_issue();
      for (const auto& [option, value] : changes) {
        args = value == "-" ? without(args, option) : with_value(args, option, value);
      }
      args.insert(args.end(), extra.begin(), extra.end());
      return args;
    };
  };
  const std::string too_long(2000, 'W');
  // Status 2 goes with values refused as typed, 1 with work that failed later or with a batch that
  // had failing lines. In the rounding case 10% of 0.04 is 0.004, which rounds to 0.00, and the
  // refusal then concerns total_vat rather than the rate.
  const std::vector<refusal> cases = {
      {"amount with three decimals", issue_with({{"--subtotal", "10.123"}}), {}, 2,
       []() { return "qalo-invoice: --subtotal: '10.123' has more than two decimals\n" + try_issue; }},
      {"VAT amount with three decimals", issue_with({{"--vat", "0.105"}}), {}, 2,
       []() { return "qalo-invoice: --vat: '0.105' has more than two decimals\n" + try_issue; }},
      {"amount from the environment", issue_with({{"--subtotal", "-"}}), {"QALO_INVOICE_SUBTOTAL=10.123456"}, 2,
       []() {
         // With the option dropped the value comes from the environment, and the message names the
         // variable, so the user knows which of the two to correct.
         return "qalo-invoice: QALO_INVOICE_SUBTOTAL: '10.123456' has more than two decimals\n" + try_issue;
       }},
      {"rate and amount both", issue_with({}, {"--vat-rate", "20"}), {}, 2,
       []() { return "qalo-invoice: give either --vat or --vat-rate, not both\n" + try_issue; }},
      {"neither rate nor amount", issue_with({{"--vat", "-"}}), {}, 2,
       []() {
         return "qalo-invoice: missing --vat or --vat-rate (or QALO_INVOICE_VAT or QALO_INVOICE_VAT_RATE)\n" +
                try_issue;
       }},
      {"rate of zero", issue_with({{"--vat", "-"}}, {"--vat-rate", "0"}), {}, 2,
       []() { return "qalo-invoice: --vat-rate: '0' is not above 0 and at most 100\n" + try_issue; }},
      {"rate with three decimals", issue_with({{"--vat", "-"}}, {"--vat-rate", "17.125"}), {}, 2,
       []() { return "qalo-invoice: --vat-rate: '17.125' has more than two decimals\n" + try_issue; }},
      {"rate from the environment", issue_with({{"--vat", "-"}}), {"QALO_INVOICE_VAT_RATE=abc"}, 2,
       []() {
         return "qalo-invoice: QALO_INVOICE_VAT_RATE: 'abc' is not a decimal number\n" + try_issue;
       }},
      {"VAT that rounds to nothing", issue_with({{"--vat", "-"}, {"--subtotal", "0.04"}}, {"--vat-rate", "10"}), {}, 1,
       []() { return std::string("qalo-invoice: invoice not issued: invalid total_vat\n"); }},
      {"description too long for its block", issue_with({{"--concept", too_long}}), {}, 2,
       []() {
         return std::string(
             "qalo-invoice: invoice not issued: concept: too long to fit the description (6 lines of 114 mm)\n");
       }},
      {"refused profile value", [this]() {
         return std::vector<std::string>{"profile", "--home", home(), "set", "sort_code", "12345"};
       }, {}, 2,
       []() { return std::string("qalo-invoice: sort_code: '12345' is not a sort code of 6 digits\n"); }},
      {"unknown profile key", [this]() {
         return std::vector<std::string>{"profile", "--home", home(), "set", "colour", "red"};
       }, {}, 2,
       []() { return std::string("qalo-invoice: colour: unknown key\n"); }},
      {"batch line with three decimals", [this]() {
         // The arguments hold the path that batch_file returns, so the file exists by the time the
         // tool starts.
         return std::vector<std::string>{"batch", "--home", home(),
             batch_file(header + "2026-12-18\t2027-01-17\tAcme\tWork\t10.123\t\t20\n")};
       }, {}, 1,
       [this]() {
         std::string file = home() + "/batch.tsv";
         return file + ":2: subtotal: '10.123' has more than two decimals\n" + file + ": issued 0, failed 1\n";
       }},
      {"batch line with both VATs", [this]() {
         return std::vector<std::string>{"batch", "--home", home(),
             batch_file(header + "2026-12-18\t2027-01-17\tAcme\tWork\t10.00\t2.00\t20\n")};
       }, {}, 1,
       [this]() {
         std::string file = home() + "/batch.tsv";
         return file + ":2: give either total_vat or vat_rate, not both\n" + file + ": issued 0, failed 1\n";
       }},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.what);
    // Read afresh for each case, before its arguments are built, so the comparison covers this run
    // alone.
    const std::string profile_before = profile_file();
    run_result r = run_tool(c.args(), c.env);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err());
    EXPECT_EQ(r.out, "");
    // A counter still at 0 shows that no number was used up. A refusal made only after taking a
    // number would leave a gap in the sequence.
    EXPECT_EQ(counter(), "0");
    EXPECT_EQ(ledger(), "");
    EXPECT_EQ(outbox_names(), std::vector<std::string>{});
    EXPECT_EQ(profile_file(), profile_before);
  }
}

// Code points that the invoice's SVG or XML cannot carry, or that the
// converter refuses: each is refused before any number is given, in an
// issue option, a batch cell, a profile value set, given to init, or
// found in the profile file, naming the field and why.
TEST_F(Seller, TextsAnInvoiceCannotCarryAreRefusedEverywhere) {
  const std::string noncharacter = ", which an invoice's SVG cannot carry";
  // Pairs the bytes with the reason expected in the message. The noncharacters are the first and
  // last of the U+FDD0 to U+FDEF block and code points ending in FFFE or FFFF from several planes,
  // so a check that knew only the lowest plane would fail here.
  const std::pair<std::string, std::string> cases[] = {
      {"\xEF\xB7\x90", "holds the noncharacter U+FDD0" + noncharacter},
      {"\xEF\xB7\xAF", "holds the noncharacter U+FDEF" + noncharacter},
      {"\xEF\xBF\xBE", "holds the noncharacter U+FFFE" + noncharacter},
      {"\xEF\xBF\xBF", "holds the noncharacter U+FFFF" + noncharacter},
      {"\xF0\x9F\xBF\xBE", "holds the noncharacter U+1FFFE" + noncharacter},
      {"\xF3\xAF\xBF\xBF", "holds the noncharacter U+EFFFF" + noncharacter},
      {"\xF4\x8F\xBF\xBF", "holds the noncharacter U+10FFFF" + noncharacter},
      {"\xC2\x85", "holds the control character U+0085"},
      {"\xE2\x80\xA9", "holds the control character U+2029"},
      {"\x0B", "holds the control byte 0x0B"},
      {"\xED\xBF\xBF", "is not valid UTF-8"},  // a surrogate
  };
  const std::string profile_before = profile_file();
  const std::string profile_path = invoice_dir() + "/profile";
  const std::string named = "trading_name = Acme Plumbing\n";
  // If the line were not found, the position would be npos: the line count below would cover the
  // whole file and the later replace would throw.
  ASSERT_NE(profile_before.find(named), std::string::npos);
  const std::size_t profile_line = lines_of(profile_before.substr(0, profile_before.find(named))).size() + 1;
  // Gathers one row per case, for a single batch run after the loop.
  std::string cells;
  for (const auto& [bytes, reason] : cases) {
    SCOPED_TRACE(reason);
    const std::string text = "Smith" + bytes + "Sons";
    run_result issued = run_tool(with_value(sample_issue(), "--client-ref", text));
    EXPECT_EQ(issued.status, 2);
    EXPECT_EQ(issued.err, "qalo-invoice: --client-ref: " + reason + "\n" + try_issue);
    // Here only the message is compared: the same text given through a variable must be reported
    // under the variable's name.
    run_result from_env = run_tool(sample_issue(), {"QALO_INVOICE_ADDR1=" + text});
    EXPECT_EQ(from_env.err, "qalo-invoice: QALO_INVOICE_ADDR1: " + reason + "\n" + try_issue);
    // The bad text goes in the concept cell and the rest of the row is valid, so concept is the
    // only field to complain about.
    cells += "2026-12-18\t2027-01-17\tAcme\t" + text + "\t10\t\t20\n";

    run_result set = run_tool({"profile", "--home", home(), "set", "trading_name", text});
    EXPECT_EQ(set.status, 2);
    EXPECT_EQ(set.err, "qalo-invoice: trading_name: " + reason + "\n");
    EXPECT_EQ(profile_file(), profile_before);
    // A new directory for each case, so a home found in it could only come from this run of init.
    temp_dir other;
    run_result init = run_tool({"init", other.path() + "/home", "--legal-name", text});
    EXPECT_EQ(init.status, 2);
    // Names both the option typed and the profile key it sets.
    EXPECT_EQ(init.err, "qalo-invoice: --legal-name: legal_name: " + reason + "\nTry 'qalo-invoice init --help'.\n");
    EXPECT_FALSE(exists(other.path() + "/home"));

    std::string edited = profile_before;
    // The searched text ends in a newline, so the whole line is swapped and the entry keeps its
    // line number.
    edited.replace(edited.find(named), named.size(), "trading_name = " + text + "\n");
    write_file(profile_path, edited);
    run_result read = run_tool(sample_issue());
    // Status 1, not 2, and no usage hint: the command line is fine and the fault lies in a stored
    // file, which is named with its line.
    EXPECT_EQ(read.status, 1);
    EXPECT_EQ(read.err, "qalo-invoice: " + profile_path + ":" + std::to_string(profile_line) + ": trading_name: " +
                            reason + "\n");
    // The good profile has to be back before the next case, which compares against it, and before
    // the batch below, which would otherwise stop at the profile.
    write_file(profile_path, profile_before);
  }
  const std::string file = batch_file(header + cells);
  run_result batch = run_tool({"batch", "--home", home(), file});
  EXPECT_EQ(batch.status, 1);
  std::string expected;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    expected += file + ":" + std::to_string(i + 2) + ": concept: " + cases[i].second + "\n";
  }
  EXPECT_EQ(batch.err, expected + file + ": issued 0, failed " + std::to_string(std::size(cases)) + "\n");
  EXPECT_EQ(batch.out, "");
  EXPECT_EQ(counter(), "0");
  EXPECT_EQ(ledger(), "");
  EXPECT_EQ(outbox_names(), std::vector<std::string>{});
}

// Their neighbours are ordinary characters, which the real converter
// draws: the check refuses no more than it must.
TEST_F(Seller, TheNeighboursOfNoncharactersAreIssued) {
  // The literal is split in pieces because a hex escape takes in as many hex digits as follow:
  // without the break, the B after \x8F would become part of the escape. C, D and E are hex digits
  // too.
  const std::string text = "A\xEF\xB7\x8F" "B\xEF\xB7\xB0" "C\xEF\xBF\xBD" "D\xF0\x9F\xBF\xBD" "E\xEE\x80\x80";
  run_result r = run_tool(with_value(sample_issue(), "--client-ref", text));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The run is made without --svg-only, so the PDF shows that the converter accepted the text as
  // well.
  EXPECT_TRUE(exists(outbox("invoice__16671_2027-01-17.pdf")));
  EXPECT_EQ(counter(), "1");
}

// What the profile lacks is named with the command that sets it, before a
// number is given out, by issue and by batch alike.
TEST_F(Seller, AnIncompleteProfileIssuesNothing) {
  // Setting a key to the empty string is accepted, and the key then counts as lacking. The
  // assertion stops the test if this preparation fails.
  for (const char* key : {"trading_name", "vat_number"}) {
    ASSERT_EQ(run_tool({"profile", "--home", home(), "set", key, ""}).status, 0);
  }
  run_result issue = run_tool(sample_issue());
  EXPECT_EQ(issue.status, 1);
  // Both missing keys are reported in one run, so the user need not fix one to learn of the other.
  EXPECT_EQ(issue.err,
            "qalo-invoice: invoice not issued: the seller profile has no trading name: set it with 'qalo-invoice "
            "profile set trading_name VALUE'\n"
            "qalo-invoice: invoice not issued: the seller profile has no VAT number: set it with 'qalo-invoice "
            "profile set vat_number VALUE'\n");
  run_result batch = run_tool({"batch", "--home", home(),
                               batch_file(header + "2026-12-18\t2027-01-17\tAcme\tWork\t10.00\t\t20\n")});
  EXPECT_EQ(batch.status, 1);
  // No file and line prefix and no tally here: the profile is at fault, not a row, and the batch
  // stops before its rows.
  EXPECT_EQ(batch.err,
            "qalo-invoice: no invoice issued: the seller profile has no trading name: set it with 'qalo-invoice "
            "profile set trading_name VALUE'\n"
            "qalo-invoice: no invoice issued: the seller profile has no VAT number: set it with 'qalo-invoice "
            "profile set vat_number VALUE'\n");
  EXPECT_EQ(counter(), "0");
  EXPECT_EQ(ledger(), "");
}

// VAT from a rate is exact on the typed text, rounded half away from zero,
// and the ledger keeps the rate; a VAT given as an amount keeps a rate only
// when one of two decimals gives it exactly.
TEST_F(Seller, VatFromARateIsKeptWithTheInvoice) {
  struct rate_case {
    const char* subtotal;
    const char* option;
    const char* value;
    const char* vat_in_ledger;  // the record's total_vat as written
    const char* rate_tag;       // "" when none is kept
  };
  // 10% of 0.05 and 5% of 0.10 are both 0.005, a tie that goes up to 0.01. 17.5% of 10.10 is
  // 1.7675, giving 1.77, and 20% of 99.99 is 19.998, giving 20.00, written as 20. An amount of
  // 17.50 on 100 is exactly 17.5%, while 1.77 on 10.10 is 17.5247...%, which two decimals cannot
  // hold.
  const rate_case cases[] = {
      {"0.05", "--vat-rate", "10", "0.01", "vat_rate=10"},
      {"10.10", "--vat-rate", "17.5", "1.77", "vat_rate=17.5"},
      {"-10.10", "--vat-rate", "17.5", "-1.77", "vat_rate=17.5"},
      {"99.99", "--vat-rate", "20", "20", "vat_rate=20"},
      {"0.10", "--vat-rate", "5", "0.01", "vat_rate=5"},
      {"100", "--vat", "17.50", "17.5", "vat_rate=17.5"},
      {"10.10", "--vat", "1.77", "1.77", ""},
  };
  for (const rate_case& c : cases) {
    SCOPED_TRACE(std::string(c.subtotal) + " " + c.option + " " + c.value);
    // The sample's own --vat is taken out first, since giving an amount and a rate together is
    // refused.
    std::vector<std::string> args = without(with_value(sample_issue(), "--subtotal", c.subtotal), "--vat");
    args.insert(args.end(), {c.option, c.value, "--svg-only"});
    // Empties the ledger so that it holds only this case's record. The counter is left to run on.
    write_file(invoice_dir() + "/ledger", "");
    run_result r = run_tool(args);
    // Must stop the test on failure: with no record written, back() on an empty list would be
    // undefined.
    ASSERT_EQ(r.status, 0) << r.err;
    std::string line = lines_of(ledger()).back();
    // The text form: ... subtotal total_vat closed, then the tagged words.
    EXPECT_NE(line.find(std::string(" ") + c.vat_in_ledger + " "), std::string::npos) << line;
    // A line without the tag is turned into empty text first, because substr throws when given
    // npos.
    EXPECT_EQ(line.find("vat_rate=") == std::string::npos ? std::string() : line.substr(line.find("vat_rate="),
                                                                                        std::string(c.rate_tag).size()),
              c.rate_tag)
        << line;
  }
}

// A batch gives the VAT by either column, line by line.
TEST_F(Seller, BatchTakesTheRateOrTheAmountPerLine) {
  // The first row leaves total_vat empty and the second leaves vat_rate empty. They must come out
  // as 1.77 from 17.5% of 10.10, and as a rate of 20 from 20 on 100.
  std::string file = batch_file(header + "2026-12-18\t2027-01-17\tAcme\tWork\t10.10\t\t17.5\n" +
                                "2026-12-18\t2027-01-17\tBeta\tWork\t100\t20\t\n");
  run_result r = run_tool({"batch", "--home", home(), "--svg-only", file});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = lines_of(ledger());
  ASSERT_EQ(lines.size(), 2u);
  // The ledger drops trailing zeros, so 10.10 is found as 10.1. The spaces on both sides make the
  // match cover whole words.
  EXPECT_NE(lines[0].find(" 10.1 1.77 "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" vat_rate=17.5"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" 100 20 "), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(" vat_rate=20"), std::string::npos) << lines[1];
  std::string svg = read_file(outbox("invoice__16671_2027-01-17.svg")).value_or("");
  EXPECT_NE(svg.find("VAT (17.5%)"), std::string::npos);
}

// A rendering that failed leaves the number in the ledger; render makes the
// files later without touching the counter or the ledger.
TEST_F(Seller, RenderMakesAPdfThatFailedEarlier) {
  temp_dir bin;
  // The script always exits with 3, and its directory comes first in the PATH below, so it is
  // found ahead of an installed converter.
  write_converter(bin.path(), "#!/bin/sh\nexit 3\n");
  ASSERT_EQ(run_tool(sample_issue(), {"PATH=" + bin.path() + ":/usr/bin:/bin"}).status, 1);
  const std::string pdf = outbox("invoice__16671_2027-01-17.pdf");
  ASSERT_FALSE(exists(pdf));
  // Taken after the failed run, so it already holds the record of 16671. Rendering works from that
  // record and must not add another.
  const std::string ledger_before = ledger();

  // No PATH is given this time, so the failing script is no longer in the way.
  run_result again = run_tool({"render", "--home", home(), "16671"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(again.out, "16671\t" + pdf + "\n");
  EXPECT_TRUE(exists(pdf));
  EXPECT_EQ(counter(), "1");
  EXPECT_EQ(ledger(), ledger_before);
  // The "-" sends the extracted text to standard output, where it can be searched. This shows that
  // the PDF has the invoice's content, which its mere existence would not.
  run_result text = run_program({"pdftotext", pdf, "-"});
  EXPECT_NE(text.out.find("Acme Plumbing"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Payment reference: 16671"), std::string::npos) << text.out;
}

TEST_F(Seller, RenderMissingMakesOnlyWhatIsAbsent) {
  ASSERT_EQ(run_tool(sample_issue()).status, 0);
  ASSERT_EQ(run_tool(sample_issue()).status, 0);
  const std::string first = outbox("invoice__16671_2027-01-17.pdf");
  const std::string second = outbox("invoice__16672_2027-01-17.pdf");
  // A result of 0 also proves that the second PDF had been made, so its later return is the work
  // of render.
  ASSERT_EQ(std::remove(second.c_str()), 0);
  std::string kept = read_file(first).value_or("");
  // The mark makes the first PDF differ from anything render would write. If render made it again,
  // the mark would be gone.
  write_file(first, kept + "%mark");
  run_result r = run_tool({"render", "--home", home(), "--missing"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "16672\t" + second + "\n");
  EXPECT_TRUE(exists(second));
  EXPECT_EQ(read_file(first), kept + "%mark");
  EXPECT_EQ(counter(), "2");
  // Nothing missing: nothing to do.
  run_result none = run_tool({"render", "--home", home(), "--missing"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
}

TEST_F(Seller, RenderRefusals) {
  ASSERT_EQ(run_tool(sample_issue()).status, 0);
  // 16672 given out and never completed: the repair makes it void.
  write_file(invoice_dir() + "/lastiid", "2");
  // The counter now says 2 while the ledger has only 16671, so 16672 counts as given out. The
  // repair is what puts it in the ledger as void; without it, 16672 would be unknown rather than
  // void.
  ASSERT_EQ(run_tool({"check", "--home", home(), "--repair"}).status, 0);
  const std::string try_render = "Try 'qalo-invoice render --help'.\n";
  struct refusal {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Well-formed numbers that cannot be rendered give status 1, and a wrong command line gives 2
  // with the hint. The first two cases put 16671 after and before a bad number, so the order must
  // not matter, and the third expects both bad numbers to be reported.
  const std::vector<refusal> cases = {
      {{"16671", "99"}, 1, "qalo-invoice: invoice 99 is not in the ledger\n"},
      {{"16672", "16671"}, 1, "qalo-invoice: invoice 16672 is void, so there is nothing to render\n"},
      {{"99", "16672"}, 1,
       "qalo-invoice: invoice 99 is not in the ledger\nqalo-invoice: invoice 16672 is void, so there is nothing to "
       "render\n"},
      {{"12a"}, 2, "qalo-invoice: '12a' is not an invoice number\n" + try_render},
      {{}, 2, "qalo-invoice: missing NUMBER (or --missing)\n" + try_render},
      {{"--missing", "16671"}, 2, "qalo-invoice: give NUMBER... or --missing, not both\n" + try_render},
  };
  const std::string pdf = outbox("invoice__16671_2027-01-17.pdf");
  // With the PDF removed, a run that rendered 16671 before noticing the bad number would put it
  // back and be caught in the loop.
  ASSERT_EQ(std::remove(pdf.c_str()), 0);
  for (const refusal& c : cases) {
    std::vector<std::string> args = {"render", "--home", home()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    run_result r = run_tool(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    // An unknown number among known ones renders none of them.
    EXPECT_FALSE(exists(pdf));
  }
}

TEST_F(Seller, ProfileSetWritesTheWholeFileAndShowReadsIt) {
  run_result set = run_tool({"profile", "--home", home(), "set", "sort_code", "12 34 56"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "");
  // Here the home comes from the environment instead of --home, and must lead to the same profile.
  run_result show = run_tool({"profile", "show"}, {"QALO_INVOICE_HOME=" + home()});
  EXPECT_EQ(show.status, 0);
  std::vector<std::string> lines = lines_of(show.out);
  // The sort code was typed with spaces and is kept in one form, so "12 34 56" reads back as
  // 12-34-56.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "sort_code = 12-34-56"), lines.end()) << show.out;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "trading_name = Acme Plumbing"), lines.end()) << show.out;
  // Without a subcommand, profile does the same as show.
  EXPECT_EQ(run_tool({"profile", "--home", home()}).out, show.out);
  // No temporary is left beside it, and the file reads back the same.
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(invoice_dir())) {
    names.push_back(item.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // The exact list catches a leftover of whatever name. It has no outbox because nothing has been
  // issued; the sort is needed because directory order is not fixed.
  EXPECT_EQ(names, (std::vector<std::string>{"lastiid", "ledger", "profile", "template.svg"}));
}

TEST(InitProfile, CopiesAProfileAndLaysOptionsOverIt) {
  temp_dir dir;
  write_file(dir.path() + "/mine", "trading_name = Copied Ltd\nvat_number = GB 123 4567 89\n");
  // The postcode comes from the option and the rest from the file. The VAT number is written with
  // spaces in the file and must be kept without them.
  run_result r = run_tool({"init", dir.path() + "/home", "--profile", dir.path() + "/mine", "--postcode", "ZZ9 9ZZ"});
  EXPECT_EQ(r.status, 0) << r.err;
  run_result show = run_tool({"profile", "--home", dir.path() + "/home"});
  std::vector<std::string> lines = lines_of(show.out);
  for (const char* line : {"trading_name = Copied Ltd", "vat_number = GB123456789", "postcode = ZZ9 9ZZ"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << show.out;
  }
}

// '-' reads the profile from standard input, once, though init lays it
// over the defaults to check it and then over the home's own.
TEST(InitProfile, DashReadsTheProfileFromStandardInput) {
  temp_dir dir;
  const std::string profile = "trading_name = Piped Ltd\nvat_number = GB123456789\n";
  // Covers a home that does not exist yet and one already set up with another profile. The piped
  // values must win in both, and a second read of the input would find it used up.
  for (const char* home : {"/new", "/kept"}) {
    if (std::string(home) == "/kept") {
      ASSERT_EQ(run_tool(init_args(dir.path() + home)).status, 0);
    }
    run_result r = run_tool_with_input({"init", dir.path() + home, "--profile", "-", "--postcode", "ZZ9 9ZZ"}, profile);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines = lines_of(run_tool({"profile", "--home", dir.path() + home}).out);
    for (const char* line : {"trading_name = Piped Ltd", "vat_number = GB123456789", "postcode = ZZ9 9ZZ"}) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << home << ": " << line;
    }
  }
  run_result refused = run_tool_with_input({"init", dir.path() + "/other", "--profile", "-"}, "\ntradng_name = X\n");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "qalo-invoice: standard input:2: unknown key 'tradng_name'; did you mean 'trading_name'?\n"
            "Try 'qalo-invoice init --help'.\n");
  EXPECT_EQ(refused.out, "");
  EXPECT_FALSE(exists(dir.path() + "/other"));
}

TEST(InitProfile, OptionsOnAnExistingHomeUpdateItsProfileOnly) {
  temp_dir dir;
  const std::string invoice = dir.path() + "/invoice";
  ASSERT_EQ(run_tool(init_args(dir.path())).status, 0);
  // A counter of 7 differs from a new home's 0, so a second init that reset it would show.
  write_file(invoice + "/lastiid", "7");
  run_result r = run_tool({"init", dir.path(), "--phone", "0113 496 0000"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "kept " + invoice + "/lastiid (it exists)\n" + "kept " + invoice + "/template.svg (it exists)\n" +
                       "kept " + invoice + "/ledger (it exists)\n" + "updated " + invoice + "/profile\n");
  EXPECT_EQ(read_file(invoice + "/lastiid"), "7");
  std::vector<std::string> lines = lines_of(run_tool({"profile", "--home", dir.path()}).out);
  // Only the phone was given, so the other two values must have survived from the first init.
  for (const char* line : {"phone = 0113 496 0000", "trading_name = Acme Plumbing", "vat_number = GB123456789"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
}

TEST(InitProfile, ARefusedValueCreatesNothing) {
  struct refusal {
    std::vector<std::string> options;
    std::string err;
  };
  temp_dir dir;
  write_file(dir.path() + "/bad", "colour = red\n");
  // The first two messages name the option and then the key, while the third names the file and
  // line, since there the fault is inside the file. The key "colour" is not near a known one, so
  // no suggestion is added.
  const std::vector<refusal> cases = {
      {{"--country", "XX"}, "qalo-invoice: --country: country: 'XX' is not an ISO 3166-1 alpha-2 country code\n"},
      {{"--iban", "GB00WEST12345698765432"}, "qalo-invoice: --iban: iban: 'GB00WEST12345698765432' is not an IBAN: its check digits are wrong\n"},
      {{"--profile", dir.path() + "/bad"}, "qalo-invoice: " + dir.path() + "/bad:1: unknown key 'colour'\n"},
  };
  for (const refusal& c : cases) {
    std::vector<std::string> args = {"init", dir.path() + "/home"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    run_result r = run_tool(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err + "Try 'qalo-invoice init --help'.\n");
    EXPECT_EQ(r.out, "");
    // The cases share this path, and the bad profile lies beside it, not in it. A home made by one
    // case would also spoil the check for those after it.
    EXPECT_FALSE(exists(dir.path() + "/home"));
  }
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
