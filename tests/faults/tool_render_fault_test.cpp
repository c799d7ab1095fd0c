// One `issue` with a PDF and its e-invoice, through the real converter, on a
// nearly full disk and killed at random moments and at system calls: no
// file under its final name is ever cut short, no success is reported
// without the PDF and its attachment, and every PDF that exists carries its
// e-invoice, or `check` says it does not and `check --repair` mends it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "einvoice/pdf_attachment.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/io/xml_check.h"
#include "qalo-invoice/home/home_check.h"
#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/home/home_room.h"
#include "qalo-invoice/home/issued_snapshots.h"
#include "qalo-invoice/home/ledger_scan.h"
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

// Sets up `home` with a seller profile that makes CII e-invoices.
void init_einvoice_home(const std::string& home) {
  ASSERT_EQ(run_tool(invoice_tool::testing::init_args(home)).status, 0);
  write_file(home + "/invoice/profile",
             "trading_name = Bramble Design\naddress_line1 = 12 High Street\npostcode = LS1 4AB\n"
             "vat_number = GB123456789\niban = GB29NWBK60161331926819\n");
}

std::vector<std::string> issue_args(const std::string& home, int n) {
  return {"issue",         "--home",     home,     "--issue-date", "2026-12-18", "--due-date",
          "2027-01-17",    "--client-ref", "Client " + std::to_string(n), "--concept", "Boiler repair",
          "--subtotal",    "100",        "--vat",  "20",           "--addr",     "4 Mill Lane",
          "--tag",         "t" + std::to_string(n)};
}

// Checks every final file of the outbox (the tool's temporaries aside):
// no PDF cut short, no XML or SVG that is not well-formed. Returns the PDFs
// that do not carry their e-invoice.
std::vector<std::string> check_final_files(const std::string& home) {
  std::vector<std::string> without;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(home + "/invoice/outbox", error)) {
    const std::string name = item.path().filename().string();
    if (invoice_tool::is_temporary(name) || !item.is_regular_file()) continue;
    const std::string path = item.path().string();
    const std::string content = invoice_tool::testing::read_file(path).value_or("");
    const std::string extension = path.substr(path.size() - 4);
    if (extension == ".pdf") {
      EXPECT_TRUE(invoice_tool::einvoice::is_whole_pdf(content)) << path << " is cut short: " << content.size() << " bytes";
      if (!invoice_tool::einvoice::read_attachment(path, invoice_tool::einvoice::attachment_name).error.empty()) {
        without.push_back(path);
      }
    } else {
      EXPECT_EQ(invoice_tool::xml_problem(content), "") << path;
    }
  }
  return without;
}

// After a fault: what check says of PDFs without their e-invoice, then the
// repair, after which every PDF carries it and the numbers add up.
void expect_mended(const std::string& home) {
  std::vector<std::string> without = check_final_files(home);
  if (!without.empty()) {
    run_result check = run_tool({"check", "--home", home});
    for (const std::string& path : without) {
      EXPECT_NE(check.out.find(path + " does not carry its e-invoice factur-x.xml\n"), std::string::npos)
          << check.out;
    }
  }
  expect_consistent_after_repair(home);
  EXPECT_EQ(check_final_files(home), std::vector<std::string>{});
  expect_accounted(home);
}

// The invoice home on a small tmpfs, filled to within a few KiB of full
// before each issue; root only, as mounting is.
class NearlyFullDiskIssue : public ::testing::Test {
 protected:
  void SetUp() override {
    mount_point_ = home_.path() + "/invoice";
    ASSERT_EQ(run_program({"mkdir", mount_point_}).status, 0);
    disk_ = std::make_unique<test_support::tmpfs_mount>(mount_point_, "8m");
    if (!disk_->mounted()) GTEST_SKIP() << disk_->why_not();
    init_einvoice_home(home_.path());
  }
  void TearDown() override { disk_.reset(); }

  temp_dir home_;
  std::string mount_point_;
  std::unique_ptr<test_support::tmpfs_mount> disk_;
};

// One `issue` after filling the disk to `leave` bytes free: success means
// the PDF with its e-invoice under the name printed; either way no final
// file is cut short, every number is accounted for, and once there is room
// again `check --repair` leaves every PDF with its e-invoice.
void issue_with_free(const std::string& home, const std::string& filler, off_t leave, int n, int& issued,
                     int& refused) {
  ASSERT_EQ(test_support::fill_file_system(filler, leave), "");
  run_result r = run_tool(issue_args(home, n));
  ++(r.status == 0 ? issued : refused);
  if (r.status == 0) {
    const std::string pdf = r.out.substr(r.out.find('\t') + 1, r.out.size() - r.out.find('\t') - 2);
    invoice_tool::einvoice::attachment inside =
        invoice_tool::einvoice::read_attachment(pdf, invoice_tool::einvoice::attachment_name);
    EXPECT_EQ(inside.error, "") << r.out;
    EXPECT_EQ(inside.content, invoice_tool::testing::read_file(pdf.substr(0, pdf.size() - 4) + ".xml").value_or(""));
  } else {
    EXPECT_NE(r.err, "");
  }
  check_final_files(home);
  expect_accounted(home, true);
  ::unlink(filler.c_str());
  expect_mended(home);
}

TEST_F(NearlyFullDiskIssue, NeverLeavesACutShortFileNorSucceedsWithoutThePdfAndItsEinvoice) {
  const std::string filler = mount_point_ + "/filler";
  const std::string ledger = mount_point_ + "/ledger";
  int n = 0, issued = 0, refused = 0;
  // Below the room an invoice's files are given, nothing is numbered.
  for (off_t leave = 4096; leave <= 128 * 1024; leave += 4096) {
    SCOPED_TRACE(std::to_string(leave / 1024) + " KiB free");
    const std::string before = invoice_tool::testing::read_file(ledger).value_or("");
    issue_with_free(home_.path(), filler, leave, ++n, issued, refused);
    EXPECT_EQ(invoice_tool::testing::read_file(ledger).value_or(""), before) << "no number given out";
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(issued, 0);
  // Around that room, from too little to enough.
  const off_t room = static_cast<off_t>(invoice_tool::invoice_files_bytes);
  for (off_t leave = room - 32 * 1024; leave <= room + 64 * 1024; leave += 8 * 1024) {
    SCOPED_TRACE(std::to_string(leave / 1024) + " KiB free");
    issue_with_free(home_.path(), filler, leave, ++n, issued, refused);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(issued, 0);
  EXPECT_GT(refused, 0);
}

// The room check keeps `issue` from starting an invoice it has no room
// for, so the rendering's own checks are met here directly: an issued
// invoice rendered again on a disk filled to within a few KiB, each time
// from too little room to enough. A failure names its cause and leaves the
// files under the final names as they were; a success has the whole PDF
// carrying its e-invoice.
TEST_F(NearlyFullDiskIssue, ARenderingThatRunsOutOfRoomLeavesTheIssuedFilesAsTheyWere) {
  ASSERT_EQ(run_tool(issue_args(home_.path(), 0)).status, 0);
  invoice_tool::result<invoice_tool::ledger_scan> scanned =
      invoice_tool::scan_ledger(mount_point_ + "/ledger", false);
  ASSERT_EQ(scanned.error(), "");
  const invoice_tool::ledger_scan& scan = scanned.value();
  ASSERT_EQ(scan.entries.size(), 1u);
  const invoice_tool::issued_invoice entry = scan.entries.front().second;
  const invoice_tool::home_paths paths(home_.path());
  invoice_tool::result<invoice_tool::issued_from> found = invoice_tool::issued_source(entry, paths);
  ASSERT_EQ(found.error(), "");
  const invoice_tool::issued_from& source = found.value();
  // The library names the outbox from its home, which this process never
  // opened.
  qalo::bz::invoice::homedir = mount_point_;
  const std::string pdf = invoice_tool::renderable(entry).outbox_path(".pdf");
  const std::string xml = pdf.substr(0, pdf.size() - 4) + ".xml";
  const std::string svg = pdf.substr(0, pdf.size() - 4) + ".svg";
  const std::string filler = mount_point_ + "/filler";
  int ok = 0, failed = 0;
  for (off_t leave = 4096; leave <= 128 * 1024; leave += 4096) {
    SCOPED_TRACE(std::to_string(leave / 1024) + " KiB free");
    const std::vector<std::string> before = {invoice_tool::testing::read_file(pdf).value_or(""),
                                             invoice_tool::testing::read_file(svg).value_or(""),
                                             invoice_tool::testing::read_file(xml).value_or("")};
    ASSERT_EQ(test_support::fill_file_system(filler, leave), "");
    invoice_tool::invoice_outcome rendered =
        invoice_tool::render_issued(entry, source.source, paths, invoice_tool::render_mode::pdf);
    ::unlink(filler.c_str());
    if (rendered.ok) {
      ++ok;
      invoice_tool::einvoice::attachment inside =
          invoice_tool::einvoice::read_attachment(pdf, invoice_tool::einvoice::attachment_name);
      EXPECT_EQ(inside.error, "");
      EXPECT_EQ(inside.content, invoice_tool::testing::read_file(xml).value_or(""));
    } else {
      ++failed;
      EXPECT_NE(rendered.library_lines + rendered.einvoice_error +
                    (rendered.problems.empty() ? std::string() : rendered.problems.front()),
                "");
      EXPECT_EQ(invoice_tool::testing::read_file(pdf).value_or(""), before[0]) << "the PDF is as it was";
      EXPECT_EQ(invoice_tool::testing::read_file(svg).value_or(""), before[1]) << "the SVG is as it was";
      EXPECT_EQ(invoice_tool::testing::read_file(xml).value_or(""), before[2]) << "the XML is as it was";
    }
    EXPECT_EQ(check_final_files(home_.path()), std::vector<std::string>{});
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(ok, 0);
  EXPECT_GT(failed, 0);
}

// Kills `issue` at random moments of its run.
TEST(KilledIssue, AtRandomMomentsEveryPdfCarriesItsEinvoiceOrIsMended) {
  std::mt19937 random(20261218u);
  // The kills land within one issue's run, as long as one takes here: an
  // issue run to its end first tells.
  long run_us = 0;
  {
    temp_dir home;
    init_einvoice_home(home.path());
    const auto start = std::chrono::steady_clock::now();
    run_result whole = run_tool(issue_args(home.path(), 0));
    run_us = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    ASSERT_EQ(whole.status, 0) << whole.err;
  }
  // A kill that comes after the run ended tells that runs are quicker now
  // than the first was (a machine's load comes and goes): the later
  // delays are drawn from half as long; one that lands lets them grow back
  // towards the first run's length, so that the kills go on landing all
  // through a run, its late steps too, whatever the load.
  const long first_us = std::max(1000L, run_us);
  long longest_us = first_us;
  const int wanted = scaled(30);
  int killed = 0;
  for (int round = 0; killed < wanted && round < 4 * wanted; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    temp_dir home;
    init_einvoice_home(home.path());
    {
      tool_process issue(issue_args(home.path(), round));
      std::this_thread::sleep_for(
          std::chrono::microseconds(std::uniform_int_distribution<long>(0, longest_us)(random)));
      issue.send(SIGKILL);
      if (issue.wait().signal == SIGKILL) {
        ++killed;
        longest_us = std::min(first_us, longest_us * 2);
      } else {
        longest_us = std::max(1L, longest_us / 2);
      }
    }
    expect_accounted(home.path(), true);
    expect_mended(home.path());
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_EQ(killed, wanted) << "the kills must land while the issue runs";
}

// Whether strace can trace here (it needs ptrace); the reason when not.
std::string why_strace_cannot() {
  try {
    run_result r = run_program({"strace", "-f", "-o", "/dev/null", "--", "true"});
    return r.status == 0 ? "" : "strace cannot trace here: " + r.err;
  } catch (const std::exception& e) {
    return std::string("strace cannot be started: ") + e.what();
  }
}

// strace's arguments that trace every process of one issue in `home`, with
// `options`.
std::vector<std::string> traced_issue(const std::string& home, int n, std::vector<std::string> options) {
  std::vector<std::string> args = {"strace", "-f"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("--");
  args.push_back(invoice_tool::testing::tool_path());
  std::vector<std::string> issue = issue_args(home, n);
  args.insert(args.end(), issue.begin(), issue.end());
  return args;
}

// A leak checker cannot run under a tracer: its verdict is not this test's.
const std::vector<std::string> traced_env = {"ASAN_OPTIONS=detect_leaks=0"};

// How often the busiest of `calls` is made in one untouched issue, summed
// over its processes: the last kill point is no later than that.
int busiest_call_count(const std::string& calls) {
  temp_dir home;
  init_einvoice_home(home.path());
  const std::string counts = home.path() + "/counts";
  run_result r = run_program(traced_issue(home.path(), 0, {"-c", "-o", counts, "-e", "trace=" + calls}), traced_env);
  EXPECT_EQ(r.status, 0) << r.err;
  int busiest = 0;
  std::istringstream table(invoice_tool::testing::read_file(counts).value_or(""));
  // "% time seconds usecs/call calls [errors] syscall", then a total line.
  for (std::string line; std::getline(table, line);) {
    std::istringstream words(line);
    std::vector<std::string> word;
    for (std::string w; words >> w;) word.push_back(w);
    if (word.size() < 5 || word.back() == "total" || word[0] == "%" || word[0][0] == '-') continue;
    busiest = std::max(busiest, std::stoi(word[3]));
  }
  return busiest;
}

// Runs one issue under strace, which kills it (and the converter it runs)
// with SIGKILL at the `when`-th call of any one of `calls`. Returns whether
// the run came to its end untouched (and then issued its invoice).
bool issue_killed_at(const std::string& home, const std::string& calls, int when) {
  run_result r = run_program(
      traced_issue(home, when, {"-o", "/dev/null", "-e", "inject=" + calls + ":signal=KILL:when=" + std::to_string(when)}),
      traced_env);
  // A converter killed fails the issue without ending it.
  const bool untouched = r.signal == 0 && r.status == 0;
  if (untouched) {
    EXPECT_EQ(r.out.find("16671\t"), 0u) << r.out;
  }
  return untouched;
}

struct syscall_plan {
  const char* what;
  const char* calls;  // strace's set of system calls to count
  int points;         // at most this many kill points, spread evenly
  int per_shard;      // points of a test, so that the tests of a plan run side by side
};

// Every `count`-th of a plan's kill points, from its `index`-th on; each
// shard goes on until a run ends untouched.
struct syscall_shard {
  syscall_plan plan;
  int index;
  int count;
  std::string name;
};

std::vector<syscall_shard> shards_of(const std::vector<syscall_plan>& plans) {
  std::vector<syscall_shard> shards;
  for (const syscall_plan& plan : plans) {
    const int count = (plan.points + plan.per_shard - 1) / plan.per_shard;
    for (int s = 0; s < count; ++s) {
      shards.push_back(
          syscall_shard{plan, s, count, count == 1 ? plan.what : std::string(plan.what) + "_" + std::to_string(s)});
    }
  }
  return shards;
}

void PrintTo(const syscall_shard& shard, std::ostream* os) { *os << shard.name; }

class KilledAtSystemCall : public ::testing::TestWithParam<syscall_shard> {};

// strace counts each system call on its own, per process: kill point N is
// the moment the first of them is made for the N-th time, so the points move
// through the whole run as N grows, the converter's calls included, until a
// run ends untouched.
TEST_P(KilledAtSystemCall, EveryPdfCarriesItsEinvoiceOrIsMended) {
  if (std::string why = why_strace_cannot(); !why.empty()) GTEST_SKIP() << why;
  const syscall_shard shard = GetParam();
  const syscall_plan& plan = shard.plan;
  const int busiest = busiest_call_count(plan.calls);
  ASSERT_GT(busiest, 1);
  const int stride = std::max(1, busiest / plan.points);
  int killed = 0;
  for (int when = 1 + shard.index * stride;; when += shard.count * stride) {
    SCOPED_TRACE("killed at call " + std::to_string(when) + " of " + plan.calls);
    ASSERT_LE(when, busiest + shard.count * stride) << "the run never ends";
    temp_dir home;
    init_einvoice_home(home.path());
    const bool untouched = issue_killed_at(home.path(), plan.calls, when);
    expect_accounted(home.path(), true);
    expect_mended(home.path());
    if (::testing::Test::HasFatalFailure()) return;
    if (untouched) break;
    ++killed;
  }
  EXPECT_GT(killed, 1);
}

// Every system call takes too long for each to be a kill point in CI (a run
// makes about a thousand calls of its busiest one, many more with the
// sanitizers): about 70 kill points spread over them, scaled by
// QALO_FAULT_SCALE, in tests of a few seconds each. The calls that change
// the file system are few enough for each to be one.
INSTANTIATE_TEST_SUITE_P(
    Kills, KilledAtSystemCall,
    ::testing::ValuesIn(shards_of({syscall_plan{"all", "all", scaled(70), 12},
                                   // '?': a call this machine does not have is left out.
                                   syscall_plan{"file_changes",
                                                "?rename,?renameat,?renameat2,?link,?linkat,?unlink,?unlinkat,?mkdir,"
                                                "?mkdirat,?rmdir,?fsync,?fdatasync,?ftruncate",
                                                scaled(400), scaled(400)}})),
    [](const ::testing::TestParamInfo<syscall_shard>& info) { return info.param.name; });

}  // namespace
}  // namespace qalo::faults
