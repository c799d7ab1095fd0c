#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "home_fixture.h"
#include "invoice/invoice.h"

namespace qalo::invoice_tool::testing {
namespace {

using Batch = invoice_home;

// Columns in an order of their own, with two optional ones.
const std::string header = "client_ref\tissue_date\tdue_date\tconcept\tsubtotal\ttotal_vat\tfile_tag\tcli_addr1\n";

TEST_F(Batch, BadLinesAreReportedAndTheRestGoOn) {
  std::string file = home() + "/orders.tsv";
  write_file(file, header +
                       "Smith & Sons\t2026-12-18\t2027-01-17\tRepairs\t1234.56\t0.1\tacme\t1 High Street\n"
                       "Bad Amount Ltd\t2026-12-18\t2027-01-17\tRepairs\t12,5\t1\t\t\n"
                       "\n"
                       "Jones\t2026-12-19\t2027-01-18\tParts\t100\t21\t\t\n"
                       "No Vat plc\t2026-12-19\t2027-01-18\tParts\t100\t0\t\t\n"
                       "Short\t2026-12-19\n"
                       "\t2026-12-19\t2027-01-18\tParts\t100\t21\t\t\n"
                       "Last\t2026-12-20\t2027-01-19\tAudit\t50\t10.5\tz\t\n");
  run_result r = run_tool({"batch", "--home", home(), file});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice_acme_16671_2027-01-17.pdf") + "\n" +
                   "16672\t" + outbox("invoice__16672_2027-01-18.pdf") + "\n" +
                   "16673\t" + outbox("invoice_z_16673_2027-01-19.pdf") + "\n");
  EXPECT_EQ(r.err, file + ":3: subtotal: '12,5' is not a decimal number\n" +
                   file + ":6: invoice not issued: invalid total_vat\n" +
                   file + ":7: 2 cells where the header has 8\n" +
                   file + ":8: client_ref: must not be empty\n" +
                   file + ": issued 3, failed 4\n");
  EXPECT_EQ(counter(), "3");
  for (const char* name : {"invoice_acme_16671_2027-01-17.pdf", "invoice__16672_2027-01-18.pdf",
                           "invoice_z_16673_2027-01-19.pdf"}) {
    EXPECT_TRUE(exists(outbox(name))) << name;
  }
  std::vector<std::string> lines = lines_of(ledger());
  ASSERT_EQ(lines.size(), 3u);
  std::istringstream in(lines[2]);
  qalo::bz::invoice last;
  ASSERT_EQ(last.from_stream(in), "");
  EXPECT_EQ(last.client_ref, "Last");
  EXPECT_EQ(last.total_vat, 10.5);
  EXPECT_NE(pdf_text(outbox("invoice_acme_16671_2027-01-17.pdf")).find("Smith & Sons"), std::string::npos);
}

TEST_F(Batch, AllGoodWithWindowsLineEnds) {
  std::string file = home() + "/orders.tsv";
  write_file(file,
             "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\r\n"
             "2026-12-18\t2027-01-17\tA\tX\t1\t2\r\n"
             "2026-12-18\t2027-01-17\tB\tY\t3\t4\r\n");
  run_result r = run_tool({"batch", "--svg-only", file}, {"QALO_INVOICE_HOME=" + home()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice__16671_2027-01-17.svg") + "\n" +
                   "16672\t" + outbox("invoice__16672_2027-01-17.svg") + "\n");
  EXPECT_EQ(r.err, file + ": issued 2, failed 0\n");
  EXPECT_FALSE(exists(outbox("invoice__16671_2027-01-17.pdf")));
}

TEST_F(Batch, FailedRenderingUsesTheNumberAndGoesOn) {
  std::string file = home() + "/orders.tsv";
  write_file(file,
             "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n"
             "2026-12-18\t2027-01-17\tA\tX\t1\t2\n"
             "2026-12-18\t2027-01-17\tB\tY\t3\t4\n");
  temp_dir bin;
  write_converter(bin.path(), "#!/bin/sh\nexit 3\n");
  run_result r = run_tool({"batch", "--home", home(), file}, {"PATH=" + bin.path() + ":/usr/bin:/bin"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // Each line's own report follows the library's line about the converter.
  EXPECT_EQ(r.err, "rsvg-convert exited with status 3\n" + file +
                       ":2: invoice 16671 is issued and in the ledger, but its PDF was not made\n"
                       "rsvg-convert exited with status 3\n" +
                       file + ":3: invoice 16672 is issued and in the ledger, but its PDF was not made\n" + file +
                       ": issued 0, failed 2\n");
  EXPECT_EQ(counter(), "2");
  EXPECT_EQ(lines_of(ledger()).size(), 2u);
  // An invoice's files reach the outbox together or not at all.
  EXPECT_FALSE(exists(outbox("invoice__16672_2027-01-17.svg")));
  EXPECT_FALSE(exists(outbox("invoice__16672_2027-01-17.pdf")));
}

struct header_case {
  std::string first_line;
  std::string err;
};

TEST_F(Batch, AHeaderFaultStopsBeforeAnything) {
  const std::string good_line = "2026-12-18\t2027-01-17\tA\tX\t1\t2\n";
  const header_case cases[] = {
      {"issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\tvat\n", ":1: unknown column 'vat'\n"},
      {"issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\n", ":1: missing column 'total_vat' or 'vat_rate'\n"},
      {"issue_date\tissue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n",
       ":1: column 'issue_date' given twice\n"},
      {"", ": no header line\n"},
  };
  std::string file = home() + "/orders.tsv";
  for (const header_case& c : cases) {
    write_file(file, c.first_line.empty() ? "" : c.first_line + good_line);
    run_result r = run_tool({"batch", "--home", home(), file});
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, file + c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(counter(), "0");
    EXPECT_EQ(ledger(), "");
  }
}

TEST_F(Batch, MissingFileAndBadUsage) {
  std::string file = home() + "/none.tsv";
  run_result missing = run_tool({"batch", "--home", home(), file});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "qalo-invoice: " + file + ": No such file or directory\n");

  run_result usage = run_tool({"batch"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err,
            "qalo-invoice: missing --home (or QALO_INVOICE_HOME)\nqalo-invoice: missing FILE\n"
            "Try 'qalo-invoice batch --help'.\n");
}

TEST_F(Batch, ProgressBarOnATerminal) {
  std::string file = home() + "/orders.tsv";
  write_file(file,
             "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n"
             "2026-12-18\t2027-01-17\tA\tX\t1\t2\n"
             "2026-12-18\t2027-01-17\tB\tY\tbad\t4\n");
  // One at a time, so that the failed line is the second one counted.
  run_result r = run_tool_on_terminal({"batch", "-j", "1", "--svg-only", "--home", home(), file}, {}, 80);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("\r[############------------] 1/2  "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\r[########################] 2/2 (1 failed)  "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" left"), std::string::npos) << r.err;
  // The terminal turns each line end into CR LF.
  const std::string summary = file + ": issued 1, failed 1\r\n";
  ASSERT_GE(r.err.size(), summary.size());
  EXPECT_EQ(r.err.substr(r.err.size() - summary.size()), summary);
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice__16671_2027-01-17.svg") + "\n");
}

// On a terminal 40 columns wide (and whatever COLUMNS says) the bar of a
// long batch stays on one line of it: redrawn in place, never wrapped into
// a line per drawing, and wiped before the summary.
TEST_F(Batch, TheProgressBarFitsANarrowTerminal) {
  std::string file = home() + "/orders.tsv";
  std::string orders = "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n";
  for (int i = 0; i < 53; ++i) orders += "2026-12-18\t2027-01-17\tA\tX\t1\t2\n";
  write_file(file, orders);
  run_result r = run_tool_on_terminal({"batch", "--svg-only", "--home", home(), file}, {"COLUMNS=200"}, 40);
  EXPECT_EQ(r.status, 0);
  const std::string summary = file + ": issued 53, failed 0\r\n";
  ASSERT_GE(r.err.size(), summary.size());
  EXPECT_EQ(r.err.substr(r.err.size() - summary.size()), summary);
  const std::string bars = r.err.substr(0, r.err.size() - summary.size());
  EXPECT_EQ(bars.find('\n'), std::string::npos) << "a line per drawing";
  std::size_t drawings = 0;
  for (std::size_t start = 0; start < bars.size();) {
    ASSERT_EQ(bars[start], '\r') << bars;
    std::size_t end = std::min(bars.find('\r', start + 1), bars.size());
    EXPECT_LT(end - start - 1, 40u) << bars.substr(start + 1, end - start - 1);
    drawings += bars.compare(start + 1, 1, "[") == 0 ? 1 : 0;
    start = end;
  }
  EXPECT_GE(drawings, 2u);
  EXPECT_NE(bars.find("] 53/53  "), std::string::npos) << bars;
}

TEST_F(Batch, TheBarIsWipedBeforeALibraryLine) {
  temp_dir bin;
  write_converter(bin.path(), "#!/bin/sh\nexit 3\n");
  std::string file = home() + "/orders.tsv";
  write_file(file,
             "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n"
             "2026-12-18\t2027-01-17\tA\tX\t1\t2\n"
             "2026-12-18\t2027-01-17\tB\tY\t3\t4\n");
  run_result r =
      run_tool_on_terminal({"batch", "--home", home(), file}, {"PATH=" + bin.path() + ":/usr/bin:/bin"}, 80);
  EXPECT_EQ(r.status, 1);
  // The second converter line comes after a bar: the bar is wiped first,
  // so the line starts at the left edge of a blank line.
  const std::string line = "rsvg-convert exited with status 3\r\n";
  std::size_t second = r.err.find(line, r.err.find(line) + 1);
  ASSERT_NE(second, std::string::npos) << r.err;
  std::size_t bar = r.err.rfind("\r[", second);
  ASSERT_NE(bar, std::string::npos) << r.err;
  std::size_t bar_end = r.err.find("left", bar) + 4;
  EXPECT_EQ(r.err.substr(bar_end, second - bar_end), "\r" + std::string(bar_end - bar - 1, ' ') + "\r") << r.err;
}

TEST_F(Batch, NoProgressBarOnADumbTerminal) {
  std::string file = home() + "/orders.tsv";
  write_file(file, "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n2026-12-18\t2027-01-17\tA\tX\t1\t2\n");
  run_result r = run_tool_on_terminal({"batch", "--svg-only", "--home", home(), file}, {"TERM=dumb"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, file + ": issued 1, failed 0\r\n");
}

const std::string two_orders =
    "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n"
    "2026-12-18\t2027-01-17\tA\tX\t1\t2\n"
    "2026-12-18\t2027-01-17\tB\tY\t3\t4\n";

TEST_F(Batch, ARerunSkipsTheLinesAlreadyIssued) {
  std::string file = home() + "/orders.tsv";
  write_file(file, two_orders);
  ASSERT_EQ(run_tool({"batch", "--svg-only", "--home", home(), file}).status, 0);
  // The ledger ties each invoice to the batch (its header line's hash), the
  // line's content (its hash) and occurrence, and, for the reader, its line.
  std::vector<std::string> lines = lines_of(ledger());
  ASSERT_EQ(lines.size(), 2u);
  const std::string tags = " batch=44ee79a7806c4d5e key=99251af6cb1f5dae line=3 out=svg seq=1 tag=";
  const std::string shown = without_snapshot_tags(without_check_words(lines[1]));
  ASSERT_GE(shown.size(), tags.size());
  EXPECT_EQ(shown.substr(shown.size() - tags.size()), tags);

  run_result again = run_tool({"batch", "--svg-only", "--home", home(), file});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, file + ":2: already issued as invoice 16671; skipped (--again issues it again)\n" + file +
                           ":3: already issued as invoice 16672; skipped (--again issues it again)\n" + file +
                           ": issued 0, failed 0, skipped 2 already issued\n");
  EXPECT_EQ(counter(), "2");

  run_result forced = run_tool({"batch", "--svg-only", "--again", "--home", home(), file});
  EXPECT_EQ(forced.status, 0);
  EXPECT_EQ(forced.out, "16673\t" + outbox("invoice__16673_2027-01-17.svg") + "\n16674\t" +
                            outbox("invoice__16674_2027-01-17.svg") + "\n");

  // A line added is the only one issued; the others are known by their
  // content, as last issued.
  write_file(file, two_orders + "2026-12-18\t2027-01-17\tC\tZ\t5\t6\n");
  run_result edited = run_tool({"batch", "--svg-only", "--home", home(), file});
  EXPECT_EQ(edited.out, "16675\t" + outbox("invoice__16675_2027-01-17.svg") + "\n");
  EXPECT_EQ(edited.err, file + ":2: already issued as invoice 16673; skipped (--again issues it again)\n" + file +
                            ":3: already issued as invoice 16674; skipped (--again issues it again)\n" + file +
                            ": issued 1, failed 0, skipped 2 already issued\n");
  EXPECT_EQ(counter(), "5");
}

TEST_F(Batch, AFailedLineIsTriedAgainOnARerun) {
  std::string file = home() + "/orders.tsv";
  write_file(file, two_orders + "2026-12-18\t2027-01-17\tC\tZ\t0\t6\n");
  ASSERT_EQ(run_tool({"batch", "--svg-only", "--home", home(), file}).status, 1);
  run_result again = run_tool({"batch", "--svg-only", "--home", home(), file});
  EXPECT_EQ(again.err, file + ":2: already issued as invoice 16671; skipped (--again issues it again)\n" + file +
                           ":3: already issued as invoice 16672; skipped (--again issues it again)\n" + file +
                           ":4: invoice not issued: invalid subtotal\n" + file +
                           ": issued 0, failed 1, skipped 2 already issued\n");
}

TEST_F(Batch, AByteOrderMarkBeforeTheHeaderIsDropped) {
  std::string file = home() + "/orders.tsv";
  write_file(file, "\xEF\xBB\xBF" + two_orders);
  run_result r = run_tool({"batch", "--svg-only", "--home", home(), file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, file + ": issued 2, failed 0\n");
  // Only at the very start: elsewhere it is part of a cell.
  write_file(file, "issue_date\t\xEF\xBB\xBF" "due_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n");
  EXPECT_EQ(run_tool({"batch", "--svg-only", "--home", home(), file}).err,
            file + ":1: unknown column '\xEF\xBB\xBF" "due_date'\n" + file + ":1: missing column 'due_date'\n");
}

TEST_F(Batch, ANulByteInACellIsRefused) {
  std::string file = home() + "/orders.tsv";
  write_file(file, std::string("issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n"
                               "2026-12-18\t2027-01-17\tA\tX\0Y\t1\t2\n", 90));
  run_result r = run_tool({"batch", "--svg-only", "--home", home(), file});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, file + ":2: concept: holds a NUL byte\n" + file + ": issued 0, failed 1\n");
  EXPECT_EQ(counter(), "0");
}

// One at a time the batch stops after the first invoice; with more at once
// both are numbered before the first one's line is written, and the second
// is finished and counted, but not printed.
TEST_F(Batch, AFailedWriteOfTheOutputStopsTheBatch) {
  struct output_case {
    const char* jobs;
    const char* summary;
    const char* counter;
  };
  const output_case cases[] = {{"1", ": issued 1, failed 0\n", "1"}, {"4", ": issued 2, failed 0\n", "3"}};
  std::string file = home() + "/orders.tsv";
  write_file(file, two_orders);
  for (const output_case& c : cases) {
    SCOPED_TRACE(c.jobs);
    run_result r = run_program({"sh", "-c", "exec \"$0\" \"$@\" > /dev/full", tool_path(), "batch", "--again", "-j",
                                c.jobs, "--svg-only", "--home", home(), file});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qalo-invoice: standard output: No space left on device\n" + file + c.summary);
    EXPECT_EQ(counter(), c.counter);
  }
}

// A stop signal (SIGHUP too: a closed terminal) lets the invoice in hand
// be finished, starts nothing more and still writes the summary.
TEST_F(Batch, AStopSignalFinishesTheInvoiceInHand) {
  std::string bin = home() + "/bin";
  ASSERT_EQ(run_program({"mkdir", bin}).status, 0);
  // The converter says when it has started, then takes its time.
  write_converter(bin, "#!/bin/sh\ntouch \"$MARK\"\nsleep 0.3\nexec /usr/bin/rsvg-convert \"$@\"\n");
  std::string file = home() + "/orders.tsv";
  write_file(file, two_orders + "2026-12-18\t2027-01-17\tC\tZ\t5\t6\n");
  const std::pair<int, int> cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  std::size_t issued_before = 0;
  for (const auto& [signal, status] : cases) {
    SCOPED_TRACE(signal);
    const std::string mark = home() + "/converting";
    std::remove(mark.c_str());
    tool_process batch({"batch", "-j", "1", "--again", "--home", home(), file},
                       {"PATH=" + bin + ":/usr/bin:/bin", "MARK=" + mark});
    while (!exists(mark)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    batch.send(signal);
    run_result r = batch.wait();
    EXPECT_EQ(r.status, status);
    std::vector<std::string> out = lines_of(r.out);
    ASSERT_EQ(out.size(), 1u) << r.out;
    std::string pdf = out[0].substr(out[0].find('\t') + 1);
    EXPECT_EQ(r.err, file + ": issued 1, failed 0; stopped by signal " + std::to_string(signal) + "\n");
    EXPECT_TRUE(exists(pdf)) << pdf;
    issued_before += 1;
    EXPECT_EQ(counter(), std::to_string(issued_before));
    EXPECT_EQ(lines_of(ledger()).size(), issued_before);
    EXPECT_EQ(run_tool({"check", "--home", home()}).status, 0);
  }
}

// Every occurrence of `from` in `text` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// How many invoices of the ledger bill each client.
std::map<std::string, int> billed(const std::string& ledger_text) {
  std::map<std::string, int> count;
  for (const std::string& line : lines_of(ledger_text)) {
    std::istringstream in(line);
    qalo::bz::invoice record;
    if (record.from_stream(in).empty()) ++count[record.client_ref];
  }
  return count;
}

// A converter that says when it starts (one mark per call) and, from its
// third call on, waits for the word to go on.
const std::string third_call_waits =
    "#!/bin/sh\nn=$(ls \"$MARKS\" | wc -l)\ntouch \"$MARKS/$n\"\n"
    "if [ \"$n\" -ge 2 ]; then while [ ! -e \"$GO\" ]; do sleep 0.01; done; fi\n"
    "exec /usr/bin/rsvg-convert \"$@\"\n";

// A first run with a refused line, stopped part-way by SIGTERM, then the
// file edited as users do: the refused line fixed, lines reordered and
// added, a blank line, blanks at a line's end, CR LF line ends and a
// byte-order mark. No client is billed twice, the new and fixed lines are
// issued, and identical lines count by occurrence.
TEST_F(Batch, AnEditedFileAfterAPartialRunBillsNoLineTwice) {
  const std::string head = "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat";
  auto order = [](const char* client, const char* amount) {
    return std::string("2026-12-18\t2027-01-17\t") + client + "\tWork\t" + amount + "\t1";
  };
  std::string file = home() + "/orders.tsv";
  write_file(file, head + "\n" + order("A", "1") + "\n" + order("B", "12,5") + "\n" + order("C", "5") + "\n" +
                       order("C", "5") + "\n" + order("D", "7") + "\n" + order("E", "9") + "\n");
  std::string bin = home() + "/bin", marks = home() + "/marks", go = home() + "/go";
  ASSERT_EQ(run_program({"mkdir", bin, marks}).status, 0);
  write_converter(bin, third_call_waits);
  const std::vector<std::string> env = {"PATH=" + bin + ":/usr/bin:/bin", "MARKS=" + marks, "GO=" + go};
  {
    tool_process batch({"batch", "-j", "1", "--home", home(), file}, env);
    while (lines_of(run_program({"ls", marks}).out).size() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    batch.send(SIGTERM);
    write_file(go, "");
    run_result first = batch.wait();
    EXPECT_EQ(first.status, 143);
    EXPECT_EQ(first.out, "16671\t" + outbox("invoice__16671_2027-01-17.pdf") + "\n16672\t" +
                             outbox("invoice__16672_2027-01-17.pdf") + "\n16673\t" +
                             outbox("invoice__16673_2027-01-17.pdf") + "\n");
    EXPECT_EQ(first.err, file + ":3: subtotal: '12,5' is not a decimal number\n" + file +
                             ": issued 3, failed 1; stopped by signal 15\n");
  }
  const std::string bom = "\xEF\xBB\xBF";
  write_file(file, bom + head + "\r\n" + order("E", "9") + "\r\n" + order("C", "5") + "\r\n\r\n" +
                       order("B", "12.5") + "\r\n" + order("A", "1") + " \r\n" + order("C", "5") + "\r\n" +
                       order("D", "7") + "\r\n" + order("C", "5") + "\r\n" + order("F", "3") + "\r\n");
  run_result again = run_tool({"batch", "-j", "4", "--home", home(), file});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "16674\t" + outbox("invoice__16674_2027-01-17.pdf") + "\n16675\t" +
                           outbox("invoice__16675_2027-01-17.pdf") + "\n16676\t" +
                           outbox("invoice__16676_2027-01-17.pdf") + "\n16677\t" +
                           outbox("invoice__16677_2027-01-17.pdf") + "\n16678\t" +
                           outbox("invoice__16678_2027-01-17.pdf") + "\n");
  EXPECT_EQ(again.err, file + ":3: already issued as invoice 16672; skipped (--again issues it again)\n" + file +
                           ":6: already issued as invoice 16671; skipped (--again issues it again)\n" + file +
                           ":7: already issued as invoice 16673; skipped (--again issues it again)\n" + file +
                           ": issued 5, failed 0, skipped 3 already issued\n");
  EXPECT_EQ(billed(ledger()), (std::map<std::string, int>{{"A", 1}, {"B", 1}, {"C", 3}, {"D", 1}, {"E", 1}, {"F", 1}}));
  // In the order of the edited file: E, B (fixed), D, the third C, F.
  EXPECT_NE(pdf_text(outbox("invoice__16675_2027-01-17.pdf")).find("12.50"), std::string::npos);
  EXPECT_NE(lines_of(ledger())[4].find(" line=5 "), std::string::npos) << lines_of(ledger())[4];
  EXPECT_NE(lines_of(ledger())[6].find(" seq=3 "), std::string::npos) << lines_of(ledger())[6];

  // Once more, from standard input, from the plain file again, under
  // another name: nothing is issued.
  run_result piped = run_tool_with_input({"batch", "--home", home(), "-"}, read_file(file).value_or(""));
  EXPECT_EQ(piped.out, "");
  EXPECT_EQ(lines_of(piped.err).back(), "-: issued 0, failed 0, skipped 8 already issued");
  std::string moved = home() + "/december.tsv";
  ASSERT_EQ(std::rename(file.c_str(), moved.c_str()), 0);
  run_result renamed = run_tool({"batch", "--home", home(), moved});
  EXPECT_EQ(renamed.out, "");
  EXPECT_EQ(lines_of(renamed.err).back(), moved + ": issued 0, failed 0, skipped 8 already issued");
  EXPECT_EQ(counter(), "8");
}

// A named pipe is read once, as standard input is: the passes over the
// batch read a copy, and its lines are known as a file's.
TEST_F(Batch, ANamedPipeIsReadAsStandardInputIs) {
  const std::string content = header +
                              "Smith & Sons\t2026-12-18\t2027-01-17\tRepairs\t1234.56\t0.1\tacme\t1 High Street\n"
                              "Jones\t2026-12-19\t2027-01-18\tParts\t100\t21\t\t\n";
  const std::string fifo = home() + "/orders.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The writer waits for a reader; it fits the pipe's buffer, and a
  // reader gone is an error for it, not a signal for the test.
  std::thread writer([&fifo, &content] {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    static_cast<void>(::write(fd, content.data(), content.size()));
    ::close(fd);
  });
  run_result r = run_tool({"batch", "--home", home(), "--svg-only", fifo});
  // A run that never opened the pipe leaves the writer waiting: this frees it.
  const int freeing = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  if (freeing >= 0) ::close(freeing);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice_acme_16671_2027-01-17.svg") + "\n" + "16672\t" +
                       outbox("invoice__16672_2027-01-18.svg") + "\n");
  EXPECT_EQ(r.err, fifo + ": issued 2, failed 0\n");
  run_result again = run_tool_with_input({"batch", "--home", home(), "--svg-only", "-"}, content);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(lines_of(again.err).back(), "-: issued 0, failed 0, skipped 2 already issued");
}

// A run killed while it renders leaves its invoice numbered without files;
// the rerun makes them from the ledger, and says so, and its exit status
// tells whether that worked.
TEST_F(Batch, ARerunMakesTheFilesOfALineNumberedButNotRendered) {
  std::string file = home() + "/orders.tsv";
  write_file(file, two_orders + "2026-12-18\t2027-01-17\tC\tZ\t5\t6\n");
  std::string bin = home() + "/bin", marks = home() + "/marks", go = home() + "/never";
  ASSERT_EQ(run_program({"mkdir", bin, marks}).status, 0);
  // The second converter waits for good: the batch is killed meanwhile.
  write_converter(bin, "#!/bin/sh\nn=$(ls \"$MARKS\" | wc -l)\ntouch \"$MARKS/$n\"\n"
                       "if [ \"$n\" -ge 1 ]; then while [ ! -e \"$GO\" ]; do sleep 0.01; done; fi\n"
                       "exec /usr/bin/rsvg-convert \"$@\"\n");
  {
    tool_process batch({"batch", "-j", "1", "--home", home(), file},
                       {"PATH=" + bin + ":/usr/bin:/bin", "MARKS=" + marks, "GO=" + go});
    while (lines_of(run_program({"ls", marks}).out).size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    batch.send(SIGKILL);
    EXPECT_EQ(batch.wait().signal, SIGKILL);
  }
  const std::string pdf = outbox("invoice__16672_2027-01-17.pdf");
  ASSERT_EQ(lines_of(ledger()).size(), 2u);
  ASSERT_FALSE(exists(pdf));

  // With a converter that fails, the files are tried and the line fails.
  temp_dir failing;
  write_converter(failing.path(), "#!/bin/sh\nexit 3\n");
  run_result failed = run_tool({"batch", "--home", home(), file}, {"PATH=" + failing.path() + ":/usr/bin:/bin"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err, file + ":2: already issued as invoice 16671; skipped (--again issues it again)\n" + file +
                            ":3: already issued as invoice 16672; its files were missing and are made again\n"
                            "rsvg-convert exited with status 3\n" +
                            file + ":3: invoice 16672 is issued and in the ledger, but its PDF was not made\n"
                            "rsvg-convert exited with status 3\n" +
                            file + ":4: invoice 16673 is issued and in the ledger, but its PDF was not made\n" + file +
                            ": issued 0, failed 2, skipped 1 already issued\n");
  EXPECT_FALSE(exists(pdf));

  run_result made = run_tool({"batch", "--home", home(), file});
  EXPECT_EQ(made.status, 0);
  EXPECT_EQ(made.out, "16672\t" + pdf + "\n16673\t" + outbox("invoice__16673_2027-01-17.pdf") + "\n");
  EXPECT_EQ(made.err, file + ":2: already issued as invoice 16671; skipped (--again issues it again)\n" + file +
                          ":3: already issued as invoice 16672; its files were missing and are made again\n" + file +
                          ":4: already issued as invoice 16673; its files were missing and are made again\n" + file +
                          ": issued 0, failed 0, skipped 1 already issued, made again 2\n");
  EXPECT_NE(pdf_text(pdf).find("16672"), std::string::npos);
  EXPECT_EQ(counter(), "3");
  EXPECT_EQ(lines_of(ledger()).size(), 3u);
  run_result done = run_tool({"batch", "--home", home(), file});
  EXPECT_EQ(done.out, "");
  EXPECT_EQ(lines_of(done.err).back(), file + ": issued 0, failed 0, skipped 3 already issued");
}

// Files made again are made as the invoice was issued: an SVG alone for
// one issued with --svg-only, whatever this run makes.
TEST_F(Batch, FilesAreMadeAgainAsTheyWereIssued) {
  std::string file = home() + "/orders.tsv";
  write_file(file, two_orders);
  ASSERT_EQ(run_tool({"batch", "--svg-only", "--home", home(), file}).status, 0);
  const std::string svg = outbox("invoice__16672_2027-01-17.svg");
  ASSERT_EQ(std::remove(svg.c_str()), 0);
  run_result r = run_tool({"batch", "--home", home(), file});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "16672\t" + svg + "\n");
  EXPECT_EQ(r.err, file + ":2: already issued as invoice 16671; skipped (--again issues it again)\n" + file +
                       ":3: already issued as invoice 16672; its files were missing and are made again\n" + file +
                       ": issued 0, failed 0, skipped 1 already issued, made again 1\n");
  EXPECT_TRUE(exists(svg));
  EXPECT_FALSE(exists(outbox("invoice__16672_2027-01-17.pdf")));
}

// One worker renders an earlier run's invoice and a new one in a row, each
// from the template it was issued with, and leaves no staging behind.
TEST_F(Batch, OneWorkerRendersEachInvoiceFromItsOwnTemplate) {
  std::string file = home() + "/orders.tsv";
  write_file(file, two_orders);
  ASSERT_EQ(run_tool({"batch", "--svg-only", "-j", "1", "--home", home(), file}).status, 0);
  const std::string earlier = outbox("invoice__16672_2027-01-17.svg");
  const std::string issued_with = read_file(earlier).value_or("");
  ASSERT_EQ(std::remove(earlier.c_str()), 0);
  const std::string template_svg = invoice_dir() + "/template.svg";
  write_file(template_svg, read_file(template_svg).value_or("") + "<!-- the new template -->\n");
  write_file(file, two_orders + "2026-12-18\t2027-01-17\tC\tZ\t5\t6\n");
  run_result r = run_tool({"batch", "--svg-only", "-j", "1", "--home", home(), file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "16672\t" + earlier + "\n16673\t" + outbox("invoice__16673_2027-01-17.svg") + "\n");
  EXPECT_EQ(read_file(earlier).value_or(""), issued_with);
  const std::string added = read_file(outbox("invoice__16673_2027-01-17.svg")).value_or("");
  EXPECT_NE(added.find("<!-- the new template -->"), std::string::npos) << added;
  for (const auto& entry : std::filesystem::directory_iterator(invoice_dir() + "/outbox")) {
    EXPECT_NE(entry.path().filename().string().rfind(".qalo-tmp-", 0), 0u) << entry.path();
  }
}

// Ledger lines of older versions name the whole file's hash and the line
// number; an unchanged file still resumes by them.
TEST_F(Batch, OlderLedgerLinesResumeForTheUnchangedFile) {
  std::string file = home() + "/orders.tsv";
  write_file(file, two_orders);
  ASSERT_EQ(run_tool({"batch", "--svg-only", "--home", home(), file}).status, 0);
  // As they were written: batch=<the file's hash> line=N, no key, no seq.
  std::string old = without_check_words(ledger());
  for (const char* key : {" key=b0825b6a8f1ae708", " key=99251af6cb1f5dae", " seq=1"}) old = replaced(old, key, "");
  old = replaced(old, "batch=44ee79a7806c4d5e", "batch=4fa0f2f47e32e91e");
  ASSERT_EQ(old.find("key="), std::string::npos) << old;
  write_file(invoice_dir() + "/ledger", old);
  run_result again = run_tool({"batch", "--svg-only", "--home", home(), file});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, file + ":2: already issued as invoice 16671; skipped (--again issues it again)\n" + file +
                           ":3: already issued as invoice 16672; skipped (--again issues it again)\n" + file +
                           ": issued 0, failed 0, skipped 2 already issued\n");
}

// What the converter writes comes through, without its blank lines.
TEST_F(Batch, TheConvertersBlankLinesAreDropped) {
  temp_dir bin;
  write_converter(bin.path(), "#!/bin/sh\nprintf 'Error reading SVG: XML parse error\\n\\n \\n\\r\\n' >&2\nexit 3\n");
  std::string file = home() + "/orders.tsv";
  write_file(file, two_orders);
  run_result r = run_tool({"batch", "--home", home(), file}, {"PATH=" + bin.path() + ":/usr/bin:/bin"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error reading SVG: XML parse error\nrsvg-convert exited with status 3\n" + file +
                       ":2: invoice 16671 is issued and in the ledger, but its PDF was not made\n"
                       "Error reading SVG: XML parse error\nrsvg-convert exited with status 3\n" +
                       file + ":3: invoice 16672 is issued and in the ledger, but its PDF was not made\n" + file +
                       ": issued 0, failed 2\n");
}

// A converter that fails, saying so on standard error, for invoices tagged
// "bad", and takes a while for those tagged "slow", so that later lines are
// done first.
void write_picky_converter(const std::string& bin) {
  ASSERT_EQ(run_program({"mkdir", "-p", bin}).status, 0);
  write_converter(bin,
                  "#!/bin/sh\n"
                  "case \"$*\" in\n"
                  "  *invoice_bad_*) echo 'cannot convert' >&2; exit 3 ;;\n"
                  "  *invoice_slow_*) sleep 0.3 ;;\n"
                  "esac\n"
                  "exec /usr/bin/rsvg-convert \"$@\"\n");
}

// The same batch, one invoice at a time and four at once, in two fresh
// homes: the same numbers, the same lines in the same order on both
// streams, the same ledger and the same files.
TEST(ParallelBatch, GivesWhatOneAtATimeGives) {
  std::string orders = "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\tfile_tag\n";
  const char* tags[] = {"slow", "ok", "bad", "ok", "slow", "ok", "ok", "bad", "ok", "slow", "ok", "ok"};
  int n = 0;
  for (const char* tag : tags) {
    ++n;
    orders += "2026-12-18\t2027-01-17\tClient " + std::to_string(n) + "\tWork\t" + std::to_string(n) + "\t1\t" + tag +
              "\n";
    if (n % 4 == 0) orders += "2026-12-18\t2027-01-17\tBroken\tWork\tten\t1\t\n";  // refused before numbering
    if (n % 5 == 0) orders += "\n";
  }
  temp_dir bin;
  write_picky_converter(bin.path());
  struct run_of {
    run_result first;
    run_result again;
    std::string ledger;
    std::string listed;
  };
  auto run_in_fresh_home = [&](const char* jobs) {
    temp_dir home;
    EXPECT_EQ(run_tool(init_args(home.path())).status, 0);
    const std::string file = home.path() + "/orders.tsv";
    write_file(file, orders);
    const std::vector<std::string> env = {"PATH=" + bin.path() + ":/usr/bin:/bin"};
    run_of r;
    r.first = run_tool({"batch", "-j", jobs, "--home", home.path(), file}, env);
    r.again = run_tool({"batch", "-j", jobs, "--home", home.path(), file}, env);
    for (run_result* each : {&r.first, &r.again}) {
      each->out = replaced(each->out, home.path(), "HOME");
      each->err = replaced(each->err, home.path(), "HOME");
    }
    r.ledger = read_file(home.path() + "/invoice/ledger").value_or("<missing>");
    r.listed = run_program({"ls", home.path() + "/invoice/outbox"}).out;
    return r;
  };
  run_of one = run_in_fresh_home("1");
  run_of four = run_in_fresh_home("4");
  EXPECT_EQ(one.first.status, 1);
  EXPECT_EQ(four.first.status, one.first.status);
  EXPECT_EQ(four.first.out, one.first.out);
  EXPECT_EQ(four.first.err, one.first.err);
  EXPECT_EQ(four.again.status, one.again.status);
  EXPECT_EQ(four.again.out, one.again.out);
  EXPECT_EQ(four.again.err, one.again.err);
  EXPECT_EQ(four.ledger, one.ledger);
  EXPECT_EQ(four.listed, one.listed);
  // What one at a time gives, to be sure both did the work.
  EXPECT_EQ(lines_of(one.first.out).size(), 10u);
  const std::string first_failure =
      "cannot convert\nrsvg-convert exited with status 3\n"
      "HOME/orders.tsv:4: invoice 16673 is issued and in the ledger, but its PDF was not made\n";
  EXPECT_EQ(one.first.err.substr(0, first_failure.size()), first_failure);
  const std::string summary = "HOME/orders.tsv: issued 10, failed 5\n";
  ASSERT_GE(one.first.err.size(), summary.size());
  EXPECT_EQ(one.first.err.substr(one.first.err.size() - summary.size()), summary);
}

TEST_F(Batch, JobsMustBeAWholeNumberOfOneOrMore) {
  std::string file = home() + "/orders.tsv";
  write_file(file, two_orders);
  for (const char* jobs : {"0", "x", "", "-1", "2x", "1.5", "99999999999"}) {
    SCOPED_TRACE(jobs);
    run_result r = run_tool({"batch", "--home", home(), "-j", jobs, file});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "qalo-invoice: -j needs a whole number of 1 or more, not '" + std::string(jobs) +
                         "'\nTry 'qalo-invoice batch --help'.\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(counter(), "0");
  run_result joined = run_tool({"batch", "--svg-only", "--home", home(), "-j2", file});
  EXPECT_EQ(joined.status, 0) << joined.err;
  EXPECT_EQ(joined.err, file + ": issued 2, failed 0\n");
}

// A kill after a block's ledger lines were flushed but before its counter
// was written leaves the counter behind the block: the next run brings it
// up over the whole block, and finds the block's lines issued.
TEST_F(Batch, AKillBeforeABlocksCounterIsMendedByTheNextRun) {
  std::string file = home() + "/orders.tsv";
  write_file(file, two_orders + "2026-12-18\t2027-01-17\tC\tZ\t5\t6\n");
  run_result first = run_tool({"batch", "-j", "2", "--svg-only", "--home", home(), file});
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(counter(), "3");
  write_file(invoice_dir() + "/lastiid", "0");
  run_result again = run_tool({"batch", "-j", "2", "--svg-only", "--home", home(), file});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, "qalo-invoice: counter brought up from 0 to 3 to match the ledger\n" + file +
                           ":2: already issued as invoice 16671; skipped (--again issues it again)\n" + file +
                           ":3: already issued as invoice 16672; skipped (--again issues it again)\n" + file +
                           ":4: already issued as invoice 16673; skipped (--again issues it again)\n" + file +
                           ": issued 0, failed 0, skipped 3 already issued\n");
  EXPECT_EQ(counter(), "3");
}

// With two at once, a stop that comes while both render lets the block
// in hand (eight lines, four times the workers) finish and takes up no
// line after it.
TEST_F(Batch, AStopSignalLetsTheInvoicesInHandFinish) {
  std::string bin = home() + "/bin";
  std::string marks = home() + "/marks";
  ASSERT_EQ(run_program({"mkdir", bin, marks}).status, 0);
  // Each converter says it has started, then waits for the word to go on.
  write_converter(bin,
                  "#!/bin/sh\ntouch \"$MARKS/$$\"\nwhile [ ! -e \"$GO\" ]; do sleep 0.01; done\n"
                  "exec /usr/bin/rsvg-convert \"$@\"\n");
  std::string file = home() + "/orders.tsv";
  std::string orders = two_orders;
  for (int i = 0; i < 8; ++i) orders += "2026-12-18\t2027-01-17\tC" + std::to_string(i) + "\tZ\t5\t6\n";
  write_file(file, orders);
  const std::pair<int, int> cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
  std::size_t issued_before = 0;
  for (const auto& [signal, status] : cases) {
    SCOPED_TRACE(signal);
    const std::string go = home() + "/go";
    std::remove(go.c_str());
    ASSERT_EQ(run_program({"sh", "-c", "rm -f \"$0\"/*", marks}).status, 0);
    tool_process batch({"batch", "-j", "2", "--again", "--home", home(), file},
                       {"PATH=" + bin + ":/usr/bin:/bin", "MARKS=" + marks, "GO=" + go});
    while (lines_of(run_program({"ls", marks}).out).size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // A signal sent is pending at once, so the batch sees it before either
    // converter goes on.
    batch.send(signal);
    write_file(go, "");
    run_result r = batch.wait();
    EXPECT_EQ(r.status, status);
    std::vector<std::string> out = lines_of(r.out);
    ASSERT_EQ(out.size(), 8u) << r.out;
    for (const std::string& line : out) {
      std::string pdf = line.substr(line.find('\t') + 1);
      EXPECT_TRUE(exists(pdf)) << pdf;
    }
    EXPECT_EQ(r.err, file + ": issued 8, failed 0; stopped by signal " + std::to_string(signal) + "\n");
    issued_before += 8;
    EXPECT_EQ(counter(), std::to_string(issued_before));
    EXPECT_EQ(lines_of(ledger()).size(), issued_before);
  }
}

// A worker that dies before it can say how its rendering went leaves its
// invoice numbered and unrendered, reported as such, and the rest go on.
TEST_F(Batch, AWorkerThatDiesIsReportedWithItsLine) {
  std::string bin = home() + "/bin";
  ASSERT_EQ(run_program({"mkdir", bin}).status, 0);
  // The converter of the invoice tagged "die" kills the worker that started it.
  write_converter(bin,
                  "#!/bin/sh\ncase \"$*\" in *invoice_die_*) kill -9 $PPID; exit 1 ;; esac\n"
                  "exec /usr/bin/rsvg-convert \"$@\"\n");
  std::string file = home() + "/orders.tsv";
  write_file(file,
             "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\tfile_tag\n"
             "2026-12-18\t2027-01-17\tA\tX\t1\t2\tdie\n"
             "2026-12-18\t2027-01-17\tB\tY\t3\t4\tok\n");
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    run_result r =
        run_tool({"batch", "--again", "-j", jobs, "--home", home(), file}, {"PATH=" + bin + ":/usr/bin:/bin"});
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> out = lines_of(r.out);
    ASSERT_EQ(out.size(), 1u) << r.out;
    EXPECT_EQ(out[0].substr(out[0].find('\t') + 1), outbox("invoice_ok_" + out[0].substr(0, 5) + "_2027-01-17.pdf"));
    const std::string died = std::to_string(std::stoull(out[0].substr(0, 5)) - 1);
    EXPECT_EQ(r.err, file + ":2: invoice " + died +
                         " is issued and in the ledger, but its PDF was not made: its rendering process was killed "
                         "by signal 9\n" +
                         file + ": issued 1, failed 1\n");
  }
  EXPECT_EQ(counter(), "4");
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
