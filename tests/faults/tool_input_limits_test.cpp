// Small inputs made to take the tool's memory: JSON nested deep, files
// without end, a batch invoice of a million rows. Each run's address space
// is bounded far below what they took unchecked (gigabytes), far above
// what a refusal takes; the tool must refuse with its one-line message and
// status, not be killed or run out of memory, and count nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "home_fixture.h"

namespace qalo::faults {
namespace {

using invoice_tool::testing::run_result;
using invoice_tool::testing::run_tool;
using invoice_tool::testing::run_tool_with_input;
using invoice_tool::testing::run_tool_within;
using invoice_tool::testing::write_file;

// This is 256 MiB, 64 times the limit below, and it bounds each run of the case table.
constexpr std::size_t address_space = std::size_t{256} << 20;
// The shift gives 4194304, the number spelled out in too_large and too_long, so a change here must
// be made in both texts as well.
constexpr std::size_t limit = std::size_t{4} << 20;  // the most an invoice or a batch line may take

// These three are compared as parts of the whole of standard error, so they must match the tool's
// wording to the byte.
const std::string too_deep = "has arrays or objects nested more than 64 deep";
const std::string too_large = "is larger than 4 MiB (4194304 bytes), the most an invoice may take";
const std::string too_long = "is longer than 4 MiB (4194304 bytes), the most a line may be";

class InputLimits : public invoice_tool::testing::invoice_home {
 protected:
  // Returns the path because the tests need it twice, as an argument of the run and inside the
  // expected message.
  std::string file(const std::string& name, const std::string& content) const {
    const std::string path = home() + "/" + name;
    write_file(path, content);
    return path;
  }
};

const std::string csv_head = "invoice,due_date,client_ref,description,qty,price,vat_rate\n";

// The rows of invoice A7: its first, then `more` like it.
std::string rows(std::size_t more, const std::string& description = "Labour") {
  std::string text = csv_head + "A7,2027-01-10,Bob," + description + ",1,10,20\n";
  // Only the first row names the due date and the client; the repeated A7 makes the others further
  // lines of the same invoice.
  for (std::size_t i = 0; i < more; ++i) text += "A7,,," + description + ",1,10,20\n";
  return text;
}

TEST_F(InputLimits, RefusedWithinABoundedAddressSpace) {
  // The brackets are balanced, so depth alone is wrong with this JSON.
  const std::string deep = file("deep.json", "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
  // 1048576 brackets stay under the 4 MiB a line may take, so the refusal must come from the depth
  // and not the length.
  const std::string open_deep = file("deep.jsonl", std::string(1 << 20, '[') + "\n");
  // With the first row this makes 1000000. They come to about 20 MB, past the size limit too, yet
  // the message expected is the one about the number of lines.
  const std::string million = file("million.csv", rows(999999));
  // 50 rows of some 100,000 bytes make about 5,000,000, past 4194304, while each row and the row
  // count stay within their own limits.
  const std::string wide = file("wide.csv", rows(49, std::string(100000, 'x')));
  const std::string quoted = file("quoted.csv", csv_head + "A7,2027-01-10,Bob,\"" + std::string(limit, '\n') + "\",1,10,20\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> input;
    int status;
    std::string err;
  } cases[] = {
      {"issue --from JSON nested 100,000 deep", {"issue", "--from", deep}, {}, 2,
       "qalo-invoice: " + deep + ": " + too_deep + "\nTry 'qalo-invoice issue --help'.\n"},
      {"credit --from the same", {"credit", "1", "--reason", "Refund", "--from", deep}, {}, 2,
       "qalo-invoice: " + deep + ": " + too_deep + "\nTry 'qalo-invoice credit --help'.\n"},
      {"a JSON line of a batch opening a million arrays", {"batch", open_deep}, {}, 1,
       open_deep + ":1: " + too_deep + "\n" + open_deep + ": issued 0, failed 1\n"},
      {"issue --from a file without end", {"issue", "--from", "/dev/zero"}, {}, 2,
       "qalo-invoice: --from: /dev/zero: " + too_large + "\nTry 'qalo-invoice issue --help'.\n"},
      {"issue --from standard input one byte past the limit", {"issue", "--from", "-"}, std::string(limit + 1, ' '), 2,
       "qalo-invoice: --from: standard input: " + too_large + "\nTry 'qalo-invoice issue --help'.\n"},
      {"a batch without end", {"batch", "/dev/zero"}, {}, 1, "/dev/zero:1: " + too_long + "\n"},
      {"a batch on standard input, its line one byte past the limit", {"batch", "-"}, std::string(limit + 1, 'x'), 1,
       "-:1: " + too_long + "\n"},
      {"a CSV record whose quoted cell spans lines past the limit", {"batch", quoted}, {}, 1,
       quoted + ":2: " + too_long + "\n"},
      {"an invoice of a million rows", {"batch", "--svg-only", million}, {}, 1,
       "line 2 of invoice A7 in " + million + ": has 1000000 lines, at most 500\n" + million + ": issued 0, failed 1\n"},
      {"an invoice of rows past the limit", {"batch", "--svg-only", wide}, {}, 1,
       "line 2 of invoice A7 in " + wide + ": " + too_large + "\n" + wide + ": issued 0, failed 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    // The option goes in after the subcommand, so {"issue", "--from", deep} runs as issue --home
    // <home> --from <deep>.
    args.insert(args.begin() + 1, {"--home", home()});
    run_result r = run_tool_within(address_space, args, c.input);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    // All cases share one home, so a number given out by one would also fail those after it.
    EXPECT_EQ(counter(), "0");
    EXPECT_EQ(ledger(), "");
  }
}

// `json` with blanks after its first brace, `size` bytes in all.
std::string padded(const std::string& json, std::size_t size) {
  // The brace, size - json.size() blanks and the remaining json.size() - 1 bytes add up to size.
  // The size must not be below json.size(), or the unsigned subtraction wraps.
  return "{" + std::string(size - json.size(), ' ') + json.substr(1);
}

// The three runs share a home and depend on their order: the first two take 16671 and 16672, the
// third takes nothing.
TEST_F(InputLimits, AnInvoiceOfTheLimitIsTakenAndOneByteMoreIsNot) {
  const std::string invoice =
      R"({"issue_date": "2026-12-18", "due_date": "2027-01-17", "client_ref": "Bob", "lines": [)"
      R"({"description": "Labour", "qty": 1, "price": 10, "vat_rate": 20}]})";
  run_result r = run_tool_with_input({"issue", "--home", home(), "--svg-only", "--from", "-"}, padded(invoice, limit));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice__16671_2027-01-17.svg") + "\n");

  const std::string at_limit = file("at.jsonl", padded(invoice, limit) + "\n");
  r = run_tool({"batch", "--home", home(), "--svg-only", at_limit});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "16672\t" + outbox("invoice__16672_2027-01-17.svg") + "\n");

  const std::string past = file("past.jsonl", padded(invoice, limit + 1) + "\n");
  r = run_tool({"batch", "--home", home(), "--svg-only", past});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, past + ":1: " + too_long + "\n");
  // Still the two invoices issued above; the refused line did not move the counter.
  EXPECT_EQ(counter(), "2");
}

}  // namespace
}  // namespace qalo::faults
