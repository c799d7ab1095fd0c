// The tool started with a standard stream closed, and writing to a pipe
// whose reader goes away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "every_command.h"
#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

// What each file under a directory holds, and which file it is: a file
// written anew, even with the same bytes, differs.
struct file_state {
  std::string content;
  ino_t inode;
  long long modified_ns;
  bool operator==(const file_state& o) const {
    return content == o.content && inode == o.inode && modified_ns == o.modified_ns;
  }
};
std::map<std::string, file_state> snapshot(const std::string& dir) {
  std::map<std::string, file_state> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0) continue;
    files[entry.path().string()] = file_state{read_file(entry.path().string()).value_or(""), st.st_ino,
                                              st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }
  return files;
}

// The built tool run by a shell with `redirection` (">&-", "2>&-", "<&-").
run_result run_tool_redirected(const std::string& redirection, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"sh", "-c", "exec \"$0\" \"$@\" " + redirection, tool_path()};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv);
}

// A home with one invoice issued as an SVG, a batch file of one line and
// the lock file an older version made.
class Streams : public invoice_home {
 protected:
  void SetUp() override {
    invoice_home::SetUp();
    ASSERT_EQ(run_tool(svg_issue()).status, 0);
    write_file(batch_file(), "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n"
                             "2026-12-18\t2027-01-17\tB\tY\t3\t4\n");
    write_file(invoice_dir() + "/lock", "");
  }
  std::vector<std::string> svg_issue() const {
    std::vector<std::string> args = sample_issue();
    args.push_back("--svg-only");
    return args;
  }
  std::string batch_file() const { return home() + "/orders.tsv"; }
  std::string svg(int number) const { return outbox("invoice__" + std::to_string(number) + "_2027-01-17.svg"); }
  std::vector<std::vector<std::string>> commands() const {
    return {svg_issue(),
            {"batch", "--svg-only", "--home", home(), batch_file()},
            {"render", "--home", home(), "16671"},
            {"init", home()},
            {"list", "--home", home()}};
  }
};

// With standard output or standard error closed the tool does nothing:
// what it would print could otherwise land in the first file it opens.
TEST_F(Streams, AClosedOutputStreamIsRefusedBeforeAnythingIsTouched) {
  const std::map<std::string, file_state> before = snapshot(invoice_dir());
  struct stream_case {
    const char* redirection;
    std::string err;  // what reaches the test; none when standard error is closed
  };
  const stream_case streams[] = {
      {">&-", "qalo-invoice: standard output is closed\n"},
      {"2>&-", ""},
      {">&- 2>&-", ""},
  };
  for (const stream_case& stream : streams) {
    for (const std::vector<std::string>& args : commands()) {
      SCOPED_TRACE(std::string(stream.redirection) + " " + args[0]);
      run_result r = run_tool_redirected(stream.redirection, args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, stream.err);
      EXPECT_TRUE(snapshot(invoice_dir()) == before) << "a home file was written";
    }
    run_result r = run_tool_redirected(stream.redirection, {"init", home() + "/new"});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(exists(home() + "/new"));
  }
  EXPECT_EQ(counter(), "1");
}

// A closed standard input is reopened on /dev/null: the commands run as
// they would, and `-` reads as empty.
TEST_F(Streams, AClosedStandardInputReadsAsEmpty) {
  const std::string lock = invoice_dir() + "/lock";
  const file_state lock_before = snapshot(invoice_dir())[lock];
  const std::vector<std::vector<std::string>> args = commands();
  struct expected {
    int status;
    std::string out, err;
  };
  const std::string inv = invoice_dir();
  const expected results[] = {
      {0, "16672\t" + svg(16672) + "\n", ""},
      {0, "16673\t" + svg(16673) + "\n", batch_file() + ": issued 1, failed 0\n"},
      {0, "16671\t" + svg(16671) + "\n", ""},
      {0,
       "kept " + inv + "/lastiid (it exists)\nkept " + inv + "/template.svg (it exists)\nkept " + inv +
           "/ledger (it exists)\nkept " + inv + "/profile (it exists)\n",
       ""},
      {0, "", ""},
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    SCOPED_TRACE(args[i][0]);
    run_result r = run_tool_redirected("<&-", args[i]);
    EXPECT_EQ(r.status, results[i].status) << r.err;
    if (args[i][0] == "list") {
      EXPECT_EQ(r.out, run_tool(args[i]).out);
    } else {
      EXPECT_EQ(r.out, results[i].out);
    }
    EXPECT_EQ(r.err, results[i].err);
  }
  run_result piped = run_tool_redirected("<&-", {"batch", "--svg-only", "--home", home(), "-"});
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.out, "");
  EXPECT_EQ(piped.err, "-: no header line\n");

  EXPECT_TRUE(snapshot(invoice_dir())[lock] == lock_before) << "the old lock file was written";
  run_result check = run_tool({"check", "--home", home()});
  EXPECT_EQ(check.out, "counter 3, ledger 3 invoices, 0 void\nconsistent\n");
}

// A pipe: both ends, closed when the object goes.
struct pipe_ends {
  int read = -1, write = -1;
  pipe_ends() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~pipe_ends() {
    close_read();
    close_write();
  }
  void close_read() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void close_write() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

// `issue` and `render` writing to a pipe no one reads: the invoice in hand
// is finished, then the tool says so and exits 1.
TEST_F(Streams, IssueAndRenderFinishTheirInvoiceWhenTheReaderIsGone) {
  struct gone_case {
    std::vector<std::string> args;
    std::string made;
  };
  const gone_case cases[] = {
      {svg_issue(), svg(16672)},
      {{"render", "--home", home(), "16671", "16672"}, svg(16671)},
  };
  for (const gone_case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    pipe_ends out;
    ASSERT_GE(out.read, 0);
    out.close_read();
    std::remove(c.made.c_str());
    tool_process run(c.args, {}, out.write);
    out.close_write();
    run_result r = run.wait();
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qalo-invoice: standard output was closed\n");
    EXPECT_TRUE(exists(c.made)) << c.made;
  }
  run_result check = run_tool({"check", "--home", home()});
  EXPECT_EQ(check.out, "counter 2, ledger 2 invoices, 0 void\nconsistent\n");
}

// A batch whose reader closes the pipe after the first line (as `| head
// -1` does) numbers no new line, finishes the invoices in hand, writes its
// summary and exits 1.
TEST_F(Streams, ABatchWhoseReaderGoesAwayFinishesTheInvoicesInHand) {
  const std::string bin = home() + "/bin";
  ASSERT_EQ(run_program({"mkdir", bin}).status, 0);
  // The first invoice converts at once, the second when the test says go,
  // the others when it says go on.
  write_converter(bin,
                  "#!/bin/sh\ncase \"$*\" in\n  *invoice_first_*) ;;\n"
                  "  *invoice_second_*) while [ ! -e \"$GO\" ]; do sleep 0.01; done ;;\n"
                  "  *) while [ ! -e \"$GO_ON\" ]; do sleep 0.01; done ;;\n"
                  "esac\nexec /usr/bin/rsvg-convert \"$@\"\n");
  const std::string go = home() + "/go";
  const std::string go_on = home() + "/go-on";
  const std::string file = home() + "/many.tsv";
  std::string text = "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\tfile_tag\n";
  // More than a block of lines: with two at once, eight are numbered together.
  for (int i = 0; i < 12; ++i) {
    const char* tag = i == 0 ? "first" : i == 1 ? "second" : "rest";
    text += std::string("2026-12-18\t2027-01-17\tClient\tX\t1\t2\t") + tag + "\n";
  }
  write_file(file, text);

  pipe_ends out;
  ASSERT_GE(out.read, 0);
  // Two at once: while the second waits, the first is printed and the
  // third started; the block of eight is in hand.
  tool_process batch({"batch", "-j", "2", "--home", home(), file},
                     {"PATH=" + bin + ":/usr/bin:/bin", "GO=" + go, "GO_ON=" + go_on}, out.write);
  out.close_write();
  std::string first;
  char c = 0;
  while (::read(out.read, &c, 1) == 1 && c != '\n') first += c;
  out.close_read();
  // The second's line finds no reader; the third is in hand meanwhile.
  write_file(go, "");
  const std::string closed = "qalo-invoice: standard output was closed\n";
  while (batch.err_so_far() != closed && !batch.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  write_file(go_on, "");
  run_result r = batch.wait();

  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(first, "16672\t" + outbox("invoice_first_16672_2027-01-17.pdf"));
  EXPECT_EQ(r.err, closed + file + ": issued 8, failed 0\n");
  for (const char* name : {"invoice_first_16672_2027-01-17.pdf", "invoice_second_16673_2027-01-17.pdf",
                           "invoice_rest_16679_2027-01-17.pdf"}) {
    EXPECT_TRUE(exists(outbox(name))) << name;
  }
  EXPECT_FALSE(exists(outbox("invoice_rest_16680_2027-01-17.pdf")));
  EXPECT_EQ(counter(), "9");
  run_result check = run_tool({"check", "--home", home()});
  EXPECT_EQ(check.out, "counter 9, ledger 9 invoices, 0 void\nconsistent\n");
}

// Standard output that cannot be written (a full disk): every command, its
// help, the tool's help and its version end with status 1 and one line
// saying why, never with status 0 and their output lost. A batch adds its
// summary, as after any stop. The reason is the system's, or, when the
// stream's buffer failed before the check, that it cannot be written.
TEST_F(Streams, AnUnwritableStandardOutputFailsEveryCommand) {
  const std::string full = "qalo-invoice: standard output: No space left on device\n";
  const std::string unwritten = "qalo-invoice: standard output: cannot be written\n";
  // What the commands below act on, whichever order they run in: a client,
  // payment 1 of 16671, invoice 16673 to credit, and credit note 16674 of
  // 16672 paid in part, with refund 3 of the 0.50 due back.
  std::vector<std::string> creditable = without(svg_issue(), "--vat");
  creditable.insert(creditable.end(), {"--vat-rate", "20"});
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           creditable,
           creditable,
           {"client", "add", "acme", "--home", home(), "--name", "Acme Ltd"},
           {"paid", "16671", "--home", home(), "--amount", "1"},
           {"paid", "16672", "--home", home(), "--amount", "1"},
           {"credit", "16672", "--home", home(), "--reason", "Wrong client", "--svg-only"},
           {"refund", "16674", "--home", home(), "--amount", "0.5"},
       }) {
    run_result r = run_tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // Each command's run that prints on standard output, with what it says.
  const std::map<std::string, std::pair<std::vector<std::string>, std::string>> runs = {
      {"issue", {svg_issue(), full}},
      {"batch",
       {{"batch", "--svg-only", "--home", home(), batch_file()}, full + batch_file() + ": issued 1, failed 0\n"}},
      {"render", {{"render", "--home", home(), "16671"}, full}},
      {"init", {{"init", home()}, full}},
      {"list", {{"list", "--home", home()}, full}},
      {"check", {{"check", "--home", home()}, full}},
      {"profile", {{"profile", "--home", home(), "show"}, full}},
      {"client", {{"client", "--home", home(), "list"}, full}},
      {"paid", {{"paid", "16671", "--home", home(), "--amount", "1"}, full}},
      {"unpaid", {{"unpaid", "16671", "--home", home(), "--payment", "1"}, full}},
      {"owed", {{"owed", "--home", home()}, full}},
      {"credit", {{"credit", "16673", "--home", home(), "--reason", "Wrong rate", "--svg-only"}, full}},
      {"refund", {{"refund", "16674", "--home", home(), "--amount", "0.25"}, full}},
      {"unrefund", {{"unrefund", "16674", "--home", home(), "--refund", "3"}, full}},
      {"export", {{"export", "--home", home()}, full}},
  };
  std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--help"}, full},
      {{"--version"}, full},
      {{"help"}, full},
  };
  for (const auto& [name, run] : each_command(runs)) {
    cases.push_back(*run);
    cases.push_back({{"help", name}, full});
    cases.push_back({{name, "--help"}, full});
  }
  for (const auto& [args, err] : cases) {
    SCOPED_TRACE(args[0] + " " + args.back());
    run_result r = run_tool_redirected(">/dev/full", args);
    EXPECT_EQ(r.status, 1);
    if (r.err != err) {
      EXPECT_EQ(r.err, unwritten + err.substr(full.size()));
    }
  }
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
