// Batches of the built tool killed with SIGKILL at random moments, with SVGs
// and with PDFs, rendered one at a time and four at once, and batches and
// invoices of many pages on a nearly full disk, with the room an invoice is
// given against what its rendering writes. After each run `check` finds the home consistent, or
// says that `check --repair` mends what it found and is then right; no
// number is given twice, every counted number is in the ledger, and
// rerunning the batch bills no line twice.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qalo-invoice/home/home_room.h"
#include "qalo-invoice/home/issued_snapshots.h"
#include "qalo-invoice/home/ledger_scan.h"
#include "qalo-invoice/issue/invoice_room.h"
#include "qalo-invoice/issue/render_issued.h"
#include "qalo/test_support/tmpfs.h"
#include "tool_home_check.h"
#include "tool_runner.h"

namespace qalo::faults {
namespace {

using invoice_tool::testing::run_program;
using invoice_tool::testing::run_result;
using invoice_tool::testing::run_tool;
using invoice_tool::testing::temp_dir;
using invoice_tool::testing::tool_process;
using invoice_tool::testing::write_file;

// An invoice of `lines` lines as JSON, line k described by description(k).
std::string lines_invoice(int lines, const std::function<std::string(int)>& description) {
  std::string json = R"({"issue_date": "2026-12-18", "due_date": "2027-01-17", "client_ref": "Smith & Sons",
                         "cli_addr1": "4 Mill Lane", "town": "Leeds", "postcode": "LS1 1AA", "lines": [)";
  for (int line = 1; line <= lines; ++line) {
    json += std::string(line > 1 ? ", " : "") + R"({"description": ")" + description(line) +
            R"(", "qty": 1, "unit": "H87", "price": ")" + std::to_string(line) + R"(.50", "vat_rate": "20"})";
  }
  return json + "]}";
}

std::string oak_board(int line) { return "Oak board " + std::to_string(line) + ", planed and cut to length"; }

std::string batch_text(int generation, int lines) {
  std::string text = "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\tfile_tag\n";
  for (int line = 0; line < lines; ++line) {
    text += "2026-12-18\t2027-01-17\tClient " + std::to_string(line) + "\tRound " + std::to_string(generation) +
            "\t10.5\t2.1\tg" + std::to_string(generation) + "\n";
  }
  return text;
}

struct kill_plan {
  const char* what;
  bool pdf;
  int kills;
  int lines;         // of the batch file
  int parts;         // kills land uniformly within the first 1/parts of a whole batch's run, as timed here
  const char* jobs;  // invoices rendered at once
  int per_shard;     // rounds of a test, so that the shards of a plan run side by side
};

// Some of a plan's rounds, each plan's shards on a home of their own: the
// rounds [first, first + count) of one stream of delays per plan, so that
// the shards together make the plan's rounds with the delays it always had.
struct kill_shard {
  kill_plan plan;
  int first;
  int count;
  std::string name;
};

std::vector<kill_shard> shards_of(const std::vector<kill_plan>& plans) {
  std::vector<kill_shard> shards;
  for (const kill_plan& plan : plans) {
    const int shard_count = (plan.kills + plan.per_shard - 1) / plan.per_shard;
    for (int s = 0; s < shard_count; ++s) {
      const int first = s * plan.kills / shard_count;
      const int end = (s + 1) * plan.kills / shard_count;
      shards.push_back(kill_shard{plan, first, end - first, std::string(plan.what) + "_" + std::to_string(s)});
    }
  }
  return shards;
}

void PrintTo(const kill_shard& shard, std::ostream* os) { *os << shard.name; }

class KilledBatch : public ::testing::TestWithParam<kill_shard> {};

TEST_P(KilledBatch, LeavesEveryNumberAccountedFor) {
  const kill_shard shard = GetParam();
  const kill_plan& plan = shard.plan;
  temp_dir home;
  ASSERT_EQ(run_tool(invoice_tool::testing::init_args(home.path())).status, 0);
  const std::string file = home.path() + "/orders.tsv";
  const int lines = plan.lines;
  int generation = 0;
  write_file(file, batch_text(generation, lines));
  std::vector<std::string> mode = plan.pdf ? std::vector<std::string>{} : std::vector<std::string>{"--svg-only"};
  // How long a whole batch runs here: the kills must land while one runs,
  // however fast this machine renders.
  long run_us = 0;
  {
    temp_dir scratch;
    ASSERT_EQ(run_tool(invoice_tool::testing::init_args(scratch.path())).status, 0);
    write_file(scratch.path() + "/orders.tsv", batch_text(0, lines));
    std::vector<std::string> args = {"batch", "-j", plan.jobs, "--home", scratch.path()};
    args.insert(args.end(), mode.begin(), mode.end());
    args.push_back(scratch.path() + "/orders.tsv");
    const auto start = std::chrono::steady_clock::now();
    run_result whole = run_tool(args);
    run_us = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    ASSERT_EQ(whole.status, 0) << whole.err;
  }
  std::mt19937 random(20261218u + static_cast<unsigned>(plan.pdf) + (std::string(plan.jobs) == "1" ? 0u : 100u));
  std::uniform_int_distribution<long> delay(0, std::max(1000L, run_us / plan.parts));
  for (int k = 0; k < shard.first; ++k) delay(random);  // the earlier shards' rounds

  int really_killed = 0;
  for (int k = shard.first; k < shard.first + shard.count; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    std::vector<std::string> args = {"batch", "-j", plan.jobs, "--home", home.path()};
    args.insert(args.end(), mode.begin(), mode.end());
    args.push_back(file);
    tool_process batch(args);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    batch.send(SIGKILL);
    run_result r = batch.wait();
    if (r.signal == SIGKILL) ++really_killed;

    // Every number it printed before it died is in the ledger.
    ledger_view view = read_ledger_view(home.path());
    std::istringstream printed(r.out);
    for (std::string line; std::getline(printed, line);) {
      if (line.find('\t') == std::string::npos) continue;  // cut off mid-line
      std::uint64_t number = std::stoull(line.substr(0, line.find('\t')));
      EXPECT_EQ(view.invoices.count(number), 1u) << line;
    }
    // A batch numbers its lines in blocks: one at a time with one worker,
    // else four times the workers.
    const std::uint64_t block = std::string(plan.jobs) == "1" ? 1 : 4 * std::stoull(plan.jobs);
    expect_accounted(home.path(), true, block);
    expect_consistent_after_repair(home.path());
    expect_accounted(home.path());
    if (::testing::Test::HasFatalFailure()) return;

    // A batch run to its end: the rerun bills nothing, then a new batch.
    if (r.signal == 0) {
      run_result again = run_tool(args);
      EXPECT_EQ(again.out, "") << "a rerun billed a line again";
      write_file(file, batch_text(++generation, lines));
    }
  }
  // Finish the last batch and account for everything once more.
  std::vector<std::string> args = {"batch", "-j", plan.jobs, "--home", home.path()};
  args.insert(args.end(), mode.begin(), mode.end());
  args.push_back(file);
  run_result last = run_tool(args);
  EXPECT_EQ(last.status, 0) << last.err;
  expect_accounted(home.path());
  EXPECT_EQ(run_tool({"check", "--home", home.path()}).status, 0);
  // The kills must mostly land while the batch runs, not after it.
  EXPECT_GT(really_killed, shard.count / 2);
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledBatch,
                         ::testing::ValuesIn(shards_of({
                             kill_plan{"svg", false, scaled(130), 40, 4, "1", 22},
                             kill_plan{"pdf", true, scaled(80), 8, 4, "1", 10},
                             kill_plan{"svg_j4", false, scaled(100), 40, 4, "4", 20},
                             kill_plan{"pdf_j4", true, scaled(40), 48, 4, "4", 7},
                         })),
                         [](const ::testing::TestParamInfo<kill_shard>& info) { return info.param.name; });

// The invoice home on a small tmpfs, filled to within a few blocks of full
// before each batch; then the space is freed and the batch run again.
class NearlyFullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    mount_point_ = home_.path() + "/invoice";
    ASSERT_EQ(run_program({"mkdir", mount_point_}).status, 0);
    disk_ = std::make_unique<test_support::tmpfs_mount>(mount_point_, "8m");
    if (!disk_->mounted()) GTEST_SKIP() << disk_->why_not();
    ASSERT_EQ(run_tool(invoice_tool::testing::init_args(home_.path())).status, 0);
  }
  void TearDown() override { disk_.reset(); }

  // Fills the disk, then frees `leave` bytes of the filler.
  void fill_leaving(off_t leave) { ASSERT_EQ(test_support::fill_file_system(mount_point_ + "/filler", leave), ""); }
  void free_space() { ::unlink((mount_point_ + "/filler").c_str()); }

  // An empty disk with a new home on it, whose invoices carry CII
  // e-invoices.
  void new_einvoice_home() {
    ASSERT_EQ(run_program({"sh", "-c", "rm -rf \"$0\"/*", mount_point_}).status, 0);
    ASSERT_EQ(run_tool(invoice_tool::testing::init_args(home_.path())).status, 0);
    write_file(mount_point_ + "/profile",
               "trading_name = Bramble Design\naddress_line1 = 12 High Street\npostcode = LS1 4AB\n"
               "vat_number = GB123456789\niban = GB29NWBK60161331926819\n");
  }

  // What a run on the nearly full disk may do: refuse before numbering,
  // with the room it lacks (each line of standard error but `summary`,
  // after `where`), or issue whole; `check` then finds every number given
  // with all its files.
  void expect_refused_or_whole(const run_result& r, const std::string& where, const std::string& summary = "") {
    const std::regex refused(where + "invoice not issued: " + mount_point_ +
                             ": No space left on device \\([0-9]+ KiB free; an invoice and its files need [0-9]+ KiB"
                             "(, beside [0-9]+ KiB for [0-9]+ other invoices? not yet rendered)?\\)");
    std::istringstream err(r.err);
    for (std::string line; std::getline(err, line);) {
      if (summary.empty() || !std::regex_match(line, std::regex(summary))) {
        EXPECT_TRUE(std::regex_match(line, refused)) << line;
      }
    }
    std::istringstream out(r.out);
    for (std::string line; std::getline(out, line);) {
      const std::string pdf = line.substr(line.find('\t') + 1);
      EXPECT_NE(invoice_tool::testing::pdf_text(pdf), "") << pdf;
    }
    run_result check = run_tool({"check", "--home", home_.path()});
    EXPECT_EQ(check.status, 0) << check.out;
    expect_accounted(home_.path());
  }

  temp_dir home_;
  std::string mount_point_;
  std::unique_ptr<test_support::tmpfs_mount> disk_;
};

TEST_F(NearlyFullDisk, LeavesEveryNumberAccountedFor) {
  const std::string file = home_.path() + "/orders.tsv";
  int generation = 0;
  for (int pdf = 0; pdf < 2; ++pdf) {
    for (off_t leave = 0; leave <= 40960; leave += 4096) {
      SCOPED_TRACE((pdf ? "pdf, " : "svg, ") + std::to_string(leave) + " bytes left");
      write_file(file, batch_text(++generation, 4));
      std::vector<std::string> args = {"batch", "--home", home_.path(), file};
      if (!pdf) args.insert(args.begin() + 1, "--svg-only");
      fill_leaving(leave);
      run_tool(args);
      expect_accounted(home_.path());
      fill_leaving(0);  // even a repair on a full disk must lose nothing
      run_tool({"check", "--home", home_.path(), "--repair"});
      expect_accounted(home_.path());
      // With the disk still full, a repair may not have room to render.
      free_space();
      expect_consistent_after_repair(home_.path());
      run_result rest = run_tool(args);
      EXPECT_EQ(rest.status, 0) << rest.err;
      expect_accounted(home_.path());
      if (HasFatalFailure()) return;
    }
  }
}

// The room check covers the invoice's files, not only its ledger line: with
// less room than that nothing is numbered; with it, the PDF is made whole.
TEST_F(NearlyFullDisk, TheRoomCheckCoversTheInvoicesFiles) {
  const std::vector<std::string> issue = {"issue", "--home", home_.path(), "--issue-date", "2026-12-18",
                                          "--due-date", "2027-01-17", "--client-ref", "Smith & Sons",
                                          "--concept", "Boiler repair", "--subtotal", "100", "--vat", "20"};
  fill_leaving(200 * 1024);
  run_result refused = run_tool(issue);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "qalo-invoice: invoice not issued: " + mount_point_ +
                             ": No space left on device (200 KiB free; an invoice and its files need 265 KiB)\n");
  EXPECT_EQ(invoice_tool::testing::read_file(mount_point_ + "/lastiid"), "0");
  EXPECT_EQ(invoice_tool::testing::read_file(mount_point_ + "/ledger"), "");

  fill_leaving(268 * 1024);
  run_result issued = run_tool(issue);
  EXPECT_EQ(issued.status, 0) << issued.err;
  const std::string pdf = mount_point_ + "/outbox/invoice__16671_2027-01-17.pdf";
  EXPECT_EQ(issued.out, "16671\t" + pdf + "\n");
  EXPECT_NE(invoice_tool::testing::pdf_text(pdf).find("Smith & Sons"), std::string::npos);
  expect_accounted(home_.path());
}

// An invoice of 300 lines writes 22 pages and an e-invoice of about 370 KB,
// some 900 KB at the peak: at every level of room it is refused before it
// is numbered, or issued with all its files; never numbered without them.
TEST_F(NearlyFullDisk, AnInvoiceOfManyPagesIsGivenRoomForEveryPage) {
  const std::string file = home_.path() + "/lines.json";
  write_file(file, lines_invoice(300, oak_board));
  int issued = 0, refused = 0;
  for (off_t leave = 256 * 1024; leave <= 2304 * 1024; leave += 128 * 1024) {
    SCOPED_TRACE(std::to_string(leave / 1024) + " KiB free");
    new_einvoice_home();
    fill_leaving(leave);
    run_result r = run_tool({"issue", "--home", home_.path(), "--from", file});
    ++(r.status == 0 ? issued : refused);
    expect_refused_or_whole(r, "qalo-invoice: ");
    if (r.status != 0) {
      EXPECT_EQ(invoice_tool::testing::read_file(mount_point_ + "/ledger"), "");
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(issued, 0);
  EXPECT_GT(refused, 0);
}

// The room an invoice is given before it is numbered covers what its
// rendering had on disk at once: every file it left and the converter's PDF
// beside the one with the CII attached; more pages, more room.
TEST(FilesRoom, CoversWhatTheRenderingHadOnDisk) {
  // Different CJK characters, each a glyph of its own in the PDF.
  const auto cjk = [](int line) {
    std::string text;
    for (char32_t c = 0x4E00 + 40 * static_cast<char32_t>(line); c < 0x4E00 + 40 * static_cast<char32_t>(line + 1); ++c) {
      text += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
               static_cast<char>(0x80 | (c & 0x3F))};
    }
    return text;
  };
  struct room_case {
    const char* what;
    int lines;
    std::function<std::string(int)> description;
    std::vector<std::string> options;
  };
  const room_case cases[] = {
      {"one line", 1, oak_board, {}},
      {"300 lines", 300, oak_board, {}},
      {"300 lines of CJK", 300, cjk, {}},
      {"300 lines in UBL", 300, oak_board, {"--einvoice", "ubl"}},
      {"300 lines, the SVGs only", 300, oak_board, {"--svg-only"}},
  };
  for (const room_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir home;
    ASSERT_EQ(run_tool(invoice_tool::testing::init_args(home.path())).status, 0);
    write_file(home.path() + "/invoice/profile",
               "trading_name = Bramble Design\naddress_line1 = 12 High Street\npostcode = LS1 4AB\n"
               "vat_number = GB123456789\niban = GB29NWBK60161331926819\neinvoice_syntax = cii\n");
    write_file(home.path() + "/lines.json", lines_invoice(c.lines, c.description));
    std::vector<std::string> args = {"issue", "--home", home.path(), "--from", home.path() + "/lines.json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    run_result r = run_tool(args);
    ASSERT_EQ(r.status, 0) << r.err;

    const invoice_tool::home_paths paths(home.path());
    invoice_tool::result<invoice_tool::ledger_scan> scanned = invoice_tool::scan_ledger(paths.ledger, false);
    ASSERT_EQ(scanned.error(), "");
    ASSERT_EQ(scanned.value().entries.size(), 1u);
    const invoice_tool::issued_invoice& entry = scanned.value().entries.front().second;
    invoice_tool::result<invoice_tool::issued_from> source = invoice_tool::issued_source(entry, paths);
    ASSERT_EQ(source.error(), "");
    const unsigned long long room =
        invoice_tool::files_room(entry, source.value().source, invoice_tool::mode_of(entry));

    unsigned long long written = source.value().source.template_svg.size();  // the stage's copy
    std::size_t files = 0;
    for (const auto& item : std::filesystem::directory_iterator(paths.outbox)) {
      written += item.file_size();
      ++files;
      if (item.path().extension() == ".pdf") written += item.file_size();
    }
    EXPECT_GE(room, written) << files << " files";
    EXPECT_EQ(room > invoice_tool::invoice_files_bytes, c.lines > 1) << room;
  }
}

// A batch keeps room for the invoices its workers are still rendering: on
// a nearly full disk each line is refused before it is numbered, or issued
// with all its files.
TEST_F(NearlyFullDisk, ABatchKeepsRoomForTheInvoicesInFlight) {
  const std::string file = home_.path() + "/orders.tsv";
  std::string orders = "issue_date\tdue_date\tclient_ref\tcli_addr1\tconcept\tsubtotal\ttotal_vat\n";
  for (int line = 1; line <= 300; ++line) {
    orders += "2026-12-18\t2027-01-17\tClient " + std::to_string(line) + "\t4 Mill Lane\tBoiler repair\t100\t20\n";
  }
  write_file(file, orders);
  for (off_t leave : {384 * 1024, 1024 * 1024, 2048 * 1024}) {
    SCOPED_TRACE(std::to_string(leave / 1024) + " KiB free");
    new_einvoice_home();
    fill_leaving(leave);
    run_result r = run_tool({"batch", "-j", "4", "--home", home_.path(), file});
    expect_refused_or_whole(r, file + ":[0-9]+: ", file + ": issued [0-9]+, failed [0-9]+");
    EXPECT_NE(r.out, "") << "nothing issued at all";
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace qalo::faults
