/*
 * Runs the check command over one damaged invoice home with one thread and again with eight, and
 * requires the same output and status from both. The suite issues a batch of forty invoices once,
 * each case copies that home into its own temporary directory, and the case's damage function
 * edits the copy before the two runs. The number of problems is compared as well, so that two runs
 * that miss the same fault do not pass. A last test covers the refusal of bad thread counts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

constexpr int invoices = 40;

// A home of many invoices with PDFs and e-invoices, issued once for all
// the cases; each case damages a copy of it.
class CheckJobs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_ = new temp_dir;
    const std::string home = base_->path() + "/home";
    ASSERT_EQ(run_tool(init_args(home)).status, 0);
    write_file(home + "/invoice/profile", einvoice_profile_text);
    std::string batch = "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\tvat_rate\tcli_addr1\tfile_tag\n";
    for (int i = 0; i < invoices; ++i) {
      // Row i gets subtotal 100 + i and a half, so row 7 is 107.50. The tag "dec" in the last
      // column ends up in the file names that file_of builds.
      batch += "2026-12-18\t2027-01-17\tClient " + std::to_string(i) + " Ltd\tMonthly support\t" +
               std::to_string(100 + i) + ".50\t20\t" + std::to_string(i) + " High Street\tdec\n";
    }
    write_file(base_->path() + "/orders.tsv", batch);
    run_result r = run_tool({"batch", "--home", home, "-j", "8", base_->path() + "/orders.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() {
    delete base_;
    base_ = nullptr;
  }

  // A copy of the issued home in `dir`, to damage.
  static std::string copy(const temp_dir& dir) {
    const std::string home = dir.path() + "/home";
    // An exception, because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns a string.
    if (run_program({"cp", "-a", base_->path() + "/home", home}).status != 0) throw std::runtime_error("cp failed");
    return home;
  }

  // Owned by the suite: made before its first test and deleted after its last. Cases share it, so
  // they must damage a copy and not this home.
  static temp_dir* base_;
  temp_dir dir_;
};

temp_dir* CheckJobs::base_ = nullptr;

// The outbox file of invoice 16671 + i with `extension`.
std::string file_of(const std::string& home, int i, const std::string& extension) {
  return home + "/invoice/outbox/invoice_dec_" + std::to_string(16671 + i) + "_2027-01-17" + extension;
}

// Keeps the first half of the file's bytes.
void cut(const std::string& path) {
  std::string content = read_file(path).value_or("");
  write_file(path, content.substr(0, content.size() / 2));
}

struct damage_case {
  const char* name;
  std::function<void(const std::string& home)> damage;
  std::size_t problems;
};

// The lines of check, faults of many invoices among them, are the same
// whether one thread reads the invoices' files or several do.
TEST_F(CheckJobs, OneThreadAndEightSayTheSame) {
  // Row i has number 16671 + i and indexes run from 0 to 39. The first case adds up to 3 + 3 + 2 +
  // 1 + 1 = 10 problems.
  const damage_case cases[] = {
      {"files missing and cut short over the outbox",
       [](const std::string& home) {
         for (int i : {2, 13, 27}) std::remove(file_of(home, i, ".pdf").c_str());
         for (int i : {5, 21, 36}) cut(file_of(home, i, ".svg"));
         for (int i : {7, 33}) cut(file_of(home, i, ".pdf"));
         std::remove(file_of(home, 18, ".xml").c_str());
         cut(file_of(home, 30, ".xml"));
       },
       10},
      {"PDFs without their e-invoice",
       [](const std::string& home) {
         // The replacement has a PDF header and end marker but no embedded e-invoice, so what is
         // left to report is the missing attachment.
         for (int i : {1, 9, 19, 39}) write_file(file_of(home, i, ".pdf"), "%PDF-1.4\n%%EOF\n");
       },
       4},
      {"a changed template snapshot: every invoice",
       [](const std::string& home) {
         const std::string issued = home + "/invoice/issued";
         // The invoices share the snapshots, so one added newline in them counts as a problem for
         // each of the forty.
         run_program({"sh", "-c", "for f in '" + issued + "'/template-*; do echo >> \"$f\"; done"});
       },
       invoices},
      {"ledger faults and files together",
       [](const std::string& home) {
         const std::string ledger = home + "/invoice/ledger";
         std::vector<std::string> lines = lines_of(read_file(ledger).value_or(""));
         // A line again, and a damaged line that still names its number.
         write_file(ledger, read_file(ledger).value_or("") + lines[10] + "\n16690 damaged\n");
         // The six are the repeated line, the unparsable line, number 16690 now on two lines, this
         // missing SVG, the cut PDF and the stray temporary.
         std::remove(file_of(home, 4, ".svg").c_str());
         cut(file_of(home, 25, ".pdf"));
         write_file(home + "/invoice/outbox/.qalo-tmp-invoice.pdf", "");
       },
       6},
  };
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    const std::string home = copy(dir);
    c.damage(home);
    run_result one = run_tool({"check", "--home", home, "-j", "1"});
    run_result eight = run_tool({"check", "--home", home, "--jobs", "8"});
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(eight.status, 1);
    EXPECT_EQ(one.err, "");
    EXPECT_EQ(eight.err, "");
    EXPECT_EQ(eight.out, one.out);
    // The newline in front ties the count to the start of a line, so that "10 problems" is not
    // found inside "110 problems".
    EXPECT_NE(one.out.find("\n" + std::to_string(c.problems) + " problems"), std::string::npos) << one.out;
  }
}

TEST_F(CheckJobs, RefusesAJobsCountThatIsNoWholeNumber) {
  for (const char* value : {"0", "x", "-1", ""}) {
    run_result r = run_tool({"check", "--home", dir_.path(), "-j", value});
    EXPECT_EQ(r.status, 2) << value;
    EXPECT_EQ(r.err, std::string("qalo-invoice: -j needs a whole number of 1 or more, not '") + value +
                         "'\nTry 'qalo-invoice check --help'.\n");
  }
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
