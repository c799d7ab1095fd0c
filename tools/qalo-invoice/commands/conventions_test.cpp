// The conventions a shell user expects of the tool: --version, help
// COMMAND, the nearest name for a mistyped one, '-' for standard input.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "every_command.h"
#include "home_fixture.h"

namespace qalo::invoice_tool::testing {
namespace {

// Runs the built tool with run_tool or run_tool_with_input and compares its exit status, standard
// output and standard error with the exact text expected. The tests hold to three statuses: 0 for
// success, 2 for bad usage and 1 for a run that fails on a home or on its data. Tables of
// usage_case go through expect_refused, which also demands an empty standard output. Tests that
// need a working home derive from invoice_home; the others make a bare temp_dir, so a refusal
// there also shows that the arguments are judged before a home is looked for. Where a refusal must
// write nothing, the files are looked at after the runs.
TEST(Version, TheProjectsVersionThenCopyrightAndLicence) {
  run_result r = run_tool({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("qalo-invoice ") + QALO_INVOICE_VERSION +
                       "\n"
                       "Copyright (C) 2026 The qalo-invoice authors.\n"
                       "License MIT: <https://opensource.org/licenses/MIT>.\n"
                       "This is free software: you are free to change and redistribute it.\n"
                       "There is NO WARRANTY, to the extent permitted by law.\n");
  EXPECT_EQ(r.err, "");
}

TEST(HelpCommand, SameTextAsTheCommandsOwnHelp) {
  // The list comes from the tool's own table of commands, so a command added there is tested here
  // without a change to this loop.
  for (const command_def* entry : all_commands()) {
    const std::string command(entry->name);
    run_result help = run_tool({"help", command});
    run_result own = run_tool({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.err, "") << command;
    // 20 is the length of "Usage: qalo-invoice ", so for "list" the first 24 characters are
    // compared. A shorter text is no trouble: substr from 0 gives what there is, and the
    // comparison fails.
    EXPECT_EQ(help.out.substr(0, 20 + command.size()), "Usage: qalo-invoice " + command);
    EXPECT_EQ(help.out, own.out) << command;
  }
}

// A mistyped --home is named by every command that needs a home, in the one
// line the lock gives: a missing home is never one without a profile,
// clients or invoices. Nothing is written, there or on standard output.
TEST(MistypedHome, IsNamedByEveryCommand) {
  temp_dir dir;
  // The parent directory exists and only this last part of the path does not, as with a slip in
  // typing.
  const std::string home = dir.path() + "/hmoe";
  const std::string orders = dir.path() + "/orders.tsv";
  // The orders file is real and well formed, so that batch has nothing but the home to complain
  // of.
  write_file(orders,
             "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n"
             "2026-12-18\t2027-01-17\tA\tX\t1\t2\n");
  // The runs of each command that needs a home (init makes its own), their
  // arguments good.
  const std::map<std::string, std::vector<std::vector<std::string>>> runs = {
      {"export", {{"export"}, {"export", "--format", "csv"}}},
      {"client",
       {{"client", "list"},
        {"client", "show", "acme"},
        {"client", "set", "acme", "name", "Acme"},
        {"client", "add", "acme", "--name", "Acme"}}},
      {"profile", {{"profile", "show"}, {"profile", "set", "phone", "01234 567890"}}},
      {"issue",
       {{"issue", "--client", "acme"},
        {"issue", "--client-ref", "Smith", "--concept", "Work", "--subtotal", "100", "--vat-rate", "20", "--addr",
         "1 Road", "--due-date", "+30", "--svg-only"}}},
      {"credit", {{"credit", "16671", "--reason", "Wrong rate"}}},
      {"paid", {{"paid", "16671"}}},
      {"check", {{"check"}}},
      {"render", {{"render", "16671"}}},
      {"batch", {{"batch", "--svg-only", orders}}},
      {"list", {{"list"}}},
      {"owed", {{"owed"}}},
      {"unpaid", {{"unpaid", "16671", "--payment", "1"}}},
      {"refund", {{"refund", "16672"}}},
      {"unrefund", {{"unrefund", "16672", "--refund", "1"}}},
  };
  std::vector<std::vector<std::string>> every_run;
  // The commands are picked by their own needs.home, not by this map's keys. What comes back
  // points into the map, so its runs are copied out into one flat list.
  for (const auto& picked : each_command(runs, [](const command_def& c) { return c.needs.home; })) {
    every_run.insert(every_run.end(), picked.second->begin(), picked.second->end());
  }
  // Taken by value, since --home is put into the arguments below.
  for (std::vector<std::string> args : every_run) {
    // The label must be made before the insertion, which moves the second word along: "client
    // list" would otherwise be labelled "client --home".
    const std::string command = args.front() + (args.size() > 1 ? " " + args[1] : "");
    // The option goes straight after the command's name, so {"client", "list"} runs as client
    // --home HOME list. For a run of one word, such as check, that place is the end.
    args.insert(args.begin() + 1, {"--home", home});
    run_result r = run_tool(args);
    EXPECT_EQ(r.status, 1) << command;
    // The path named is the invoice directory inside the home, not the home that was typed.
    EXPECT_EQ(r.err, "qalo-invoice: " + home + "/invoice: No such file or directory\n") << command;
    EXPECT_EQ(r.out, "") << command;
  }
  // Looked at once after the loop: a home made by one of the runs would still be standing here.
  EXPECT_FALSE(exists(home));
}

// A command line and the whole of its standard error. Status and standard output are not fields
// because expect_refused holds them to 2 and to nothing.
struct usage_case {
  std::vector<std::string> args;
  std::string err;
};

// Each case's run refused as bad usage, with its message byte for byte.
template <std::size_t N>
void expect_refused(const usage_case (&cases)[N]) {
  // N is deduced from the array, so a table can be written as a plain array and grow without a
  // count to keep. The checks do not stop at the first failure, so one run shows each case that is
  // wrong.
  for (const usage_case& c : cases) {
    run_result r = run_tool(c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST(Mistyped, TheNearestNameOnOneLine) {
  // A suggestion takes the place of the "Try" line here, so the message stays on one line; without
  // a near name the "Try" line comes back. An option written with a value is quoted by its name
  // alone: --fromat=tsv is reported as '--fromat'. The home "h" given with lsit does not exist,
  // yet the command's name is what is refused.
  const usage_case cases[] = {
      {{"isue"}, "qalo-invoice: unknown command 'isue'; did you mean 'issue'?\n"},
      {{"lsit", "--home", "h"}, "qalo-invoice: unknown command 'lsit'; did you mean 'list'?\n"},
      {{"help", "rendr"}, "qalo-invoice: unknown command 'rendr'; did you mean 'render'?\n"},
      {{"issue", "--vta", "1"}, "qalo-invoice: unknown option '--vta'; did you mean '--vat'?\n"},
      {{"list", "--fromat=tsv"}, "qalo-invoice: unknown option '--fromat'; did you mean '--format'?\n"},
      {{"batch", "--agian", "f"}, "qalo-invoice: unknown option '--agian'; did you mean '--again'?\n"},
      {{"init", "h", "--tradng-name", "X"},
       "qalo-invoice: unknown option '--tradng-name'; did you mean '--trading-name'?\n"},
      {{"help", "isue"}, "qalo-invoice: unknown command 'isue'; did you mean 'issue'?\n"},
      // Nothing near: the plain message and where to look.
      {{"help", "show"}, "qalo-invoice: unknown command 'show'\nTry 'qalo-invoice --help'.\n"},
      {{"check", "--force"}, "qalo-invoice: unknown option '--force'\nTry 'qalo-invoice check --help'.\n"},
      {{"help", "init", "issue"}, "qalo-invoice: 'help' takes one COMMAND\nTry 'qalo-invoice --help'.\n"},
  };
  expect_refused(cases);
}

// Mistyped values: of an option of few values, a profile key, a profile
// value of few; each refused with the nearest, and nothing done.
TEST(Mistyped, ValuesNameTheNearest) {
  // The directory is left without a home on purpose. A command that looked for its home first
  // would end with status 1, so the status 2 asked of these cases shows that the value is checked
  // before.
  temp_dir dir;
  // Unlike a mistyped command or option, a mistyped value or action keeps its "Try" line after the
  // suggestion. The two refusals of profile set have none, while the same bad syntax given to init
  // does, and is named by its option and its key. 'xml' and 'list' are near nothing, so only the
  // choices are listed.
  const usage_case cases[] = {
      {{"list", "--home", dir.path(), "--format", "jsn"},
       "qalo-invoice: unknown format 'jsn' (use table, tsv, csv or json); did you mean 'json'?\n"
       "Try 'qalo-invoice list --help'.\n"},
      {{"batch", "--home", dir.path(), "--einvoice=ubk", "-"},
       "qalo-invoice: --einvoice: 'ubk' is not cii, ubl, peppol or none; did you mean 'ubl'?\n"
       "Try 'qalo-invoice batch --help'.\n"},
      {{"batch", "--home", dir.path(), "--einvoice", "xml", "-"},
       "qalo-invoice: --einvoice: 'xml' is not cii, ubl, peppol or none\nTry 'qalo-invoice batch --help'.\n"},
      {{"profile", "--home", dir.path(), "shwo"},
       "qalo-invoice: unknown action 'shwo' (use show or set); did you mean 'show'?\n"
       "Try 'qalo-invoice profile --help'.\n"},
      {{"profile", "--home", dir.path(), "list"},
       "qalo-invoice: unknown action 'list' (use show or set)\nTry 'qalo-invoice profile --help'.\n"},
      {{"profile", "--home", dir.path(), "set", "trading_nme", "X"},
       "qalo-invoice: trading_nme: unknown key; did you mean 'trading_name'?\n"},
      {{"profile", "--home", dir.path(), "set", "einvoice_syntax", "cij"},
       "qalo-invoice: einvoice_syntax: 'cij' is not one of cii, ubl, peppol, none; did you mean 'cii'?\n"},
      {{"init", dir.path() + "/home", "--einvoice-syntax", "nne"},
       "qalo-invoice: --einvoice-syntax: einvoice_syntax: 'nne' is not one of cii, ubl, peppol, none; did you mean "
       "'none'?\nTry 'qalo-invoice init --help'.\n"},
  };
  expect_refused(cases);
  // With --home the files would go to the invoice directory under it; init was given the path
  // checked next.
  EXPECT_FALSE(exists(dir.path() + "/invoice"));
  EXPECT_FALSE(exists(dir.path() + "/home"));
}

using QuotedValues = invoice_home;

// A value a message quotes shows its control bytes and bytes that are not
// UTF-8, so that a terminal never obeys an escape sequence it carried;
// printable text is quoted as it is (the cases above).
TEST_F(QuotedValues, ShowTheirControlBytes) {
  // The client has to exist, or the cases that name acme could be refused for that instead of for
  // the value.
  ASSERT_EQ(run_tool({"client", "--home", home(), "add", "acme", "--name", "Acme Ltd"}).status, 0);
  // Holds three things a terminal must not be sent: an escape sequence that turns text red, a
  // carriage return, and 0xff, a byte that UTF-8 has no use for. The letters between them show
  // that printable text is left alone.
  const std::string value = "a\x1b[31mb\rc\xff";
  // A raw string, so each backslash is a character the tool prints: the one byte 0x1b comes out as
  // the four characters \x1b. The carriage return has the short form \r.
  const std::string shown = R"('a\x1b[31mb\rc\xff')";
  // A complete issue command, so that one bad option added to it is the only fault. It ends inside
  // the first --item, which is why --unit and --discount added after it are refused as "--item 1:
  // --unit", while --tax-point, an option of the whole invoice, has no such prefix.
  const std::vector<std::string> lines = {"issue",   "--home",      home(), "--client", "acme", "--due-date",
                                          "+30",     "--svg-only",  "--item", "Work",   "--qty", "1",
                                          "--price", "10",          "--vat-rate", "20"};
  // The arguments are copied in, so lines stays as it was for the next case.
  auto with = [&](std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const std::string try_issue = "Try 'qalo-invoice issue --help'.\n";
  // The due date case first drops the one in lines, as an option given twice is a refusal of its
  // own. Its '+' stands inside the quotes, so the expected text is written out instead of using
  // shown. So are those of --date, which is quoted with double quotes, and of the profile key,
  // which has no quotes.
  const usage_case cases[] = {
      {with(lines, {"--unit", value}),
       "qalo-invoice: --item 1: --unit: " + shown + " is not a known unit code\n" + try_issue},
      {with(lines, {"--discount", value}),
       "qalo-invoice: --item 1: --discount: " + shown + " is not a decimal number\n" + try_issue},
      {with(lines, {"--tax-point", value}),
       "qalo-invoice: --tax-point: " + shown + " is not a calendar date YYYY-MM-DD\n" + try_issue},
      {with(lines, {"--buyer-endpoint", value}),
       "qalo-invoice: --buyer-endpoint: " + shown + " is not SCHEME:ID, e.g. 0088:5060012349998\n" + try_issue},
      {with(without(lines, "--due-date"), {"--due-date", "+" + value}),
       R"(qalo-invoice: --due-date: '+a\x1b[31mb\rc\xff' is not '+' and a whole number of days from 0 to 365)"
       "\n" + try_issue},
      {{"paid", "--home", home(), "16671", "--date", value},
       R"(qalo-invoice: --date "a\x1b[31mb\rc\xff" is not a calendar date YYYY-MM-DD)"
       "\nTry 'qalo-invoice paid --help'.\n"},
      {{"list", "--home", home(), "--format", value},
       "qalo-invoice: unknown format " + shown + " (use table, tsv, csv or json)\nTry 'qalo-invoice list --help'.\n"},
      {{"list", "--home", home(), "--" + value},
       R"(qalo-invoice: unknown option '--a\x1b[31mb\rc\xff')" "\nTry 'qalo-invoice list --help'.\n"},
      {{value}, "qalo-invoice: unknown command " + shown + "\nTry 'qalo-invoice --help'.\n"},
      {{"client", "--home", home(), "set", value, "name", "X"},
       "qalo-invoice: " + shown +
           " is not a client key: 1 to 40 of a-z, 0-9, '-' and '_', starting with a letter or digit\n"},
      {{"client", "--home", home(), "set", "acme", value, "X"}, "qalo-invoice: unknown field " + shown + "\n"},
      {{"profile", "--home", home(), "set", value, "X"}, R"(qalo-invoice: a\x1b[31mb\rc\xff: unknown key)" "\n"},
  };
  expect_refused(cases);
  // A client file's section names its key as it is quoted from the command line.
  const std::string clients = invoice_dir() + "/clients";
  const std::string before = read_file(clients).value_or("");
  write_file(clients, before + "[" + value + "]\nname = X\n");
  run_result r = run_tool({"client", "--home", home(), "list"});
  // Status 1 and no "Try" line: the command was typed well, and it is the stored file that is
  // wrong.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qalo-invoice: " + clients + ":" + std::to_string(lines_of(before).size() + 1) + ": " + shown +
                       " is not a client key: 1 to 40 of a-z, 0-9, '-' and '_', starting with a letter or digit\n");
  EXPECT_EQ(r.out, "");
}

using FreeTexts = invoice_home;

// Every text the tool keeps goes through the one check of plain text, with
// its length limit: a refused one is bad usage, and nothing is written.
TEST_F(FreeTexts, EachGoesThroughTheOneTextCheck) {
  ASSERT_EQ(run_tool({"client", "--home", home(), "add", "acme", "--name", "Acme Ltd"}).status, 0);
  const std::string files[] = {"ledger", "lastiid", "payments", "profile", "clients"};
  // Joins the files' contents, each under its name. A missing file reads as "-", so a file newly
  // made shows up as a change just as an edited one does.
  auto home_files = [&] {
    std::string all;
    for (const std::string& file : files) all += file + ":" + read_file(invoice_dir() + "/" + file).value_or("-") + "\n";
    return all;
  };
  // Taken after the client was added, so acme is part of what must stay the same.
  const std::string before = home_files();
  // The text comes last so that the loop can append it, which is why --concept ends the issue
  // command. An empty try_help marks the two set commands, whose refusals are one line. No invoice
  // has been issued yet, so for paid and credit status 2 also shows that the text is checked
  // before the number is looked up.
  const struct {
    std::vector<std::string> args;  // the text is the last one
    std::string names;              // how the refusal names the text
    std::string try_help;           // the line after the refusal
    std::size_t limit;
  } options[] = {
      {{"paid", "16671", "--ref"}, "--ref", "Try 'qalo-invoice paid --help'.\n", 200},
      {{"credit", "16671", "--reason"}, "--reason", "Try 'qalo-invoice credit --help'.\n", 200},
      {{"client", "add", "brook", "--name"}, "--name", "Try 'qalo-invoice client --help'.\n", 200},
      {{"client", "set", "acme", "buyer_ref"}, "buyer_ref", "", 200},
      {{"profile", "set", "phone"}, "phone", "", 200},
      {{"issue", "--client-ref", "Smith", "--subtotal", "100", "--vat-rate", "20", "--addr", "1 Road", "--due-date",
        "+30", "--svg-only", "--concept"},
       "--concept", "Try 'qalo-invoice issue --help'.\n", 2000},
  };
  // The long text is over both limits, 200 and 2000, so one entry serves each option, and its
  // reason is left empty because the number in it depends on the option. The bytes EF BF BE are
  // well-formed UTF-8 for U+FFFE, so that text gets past the UTF-8 check and is refused for the
  // character itself.
  const struct {
    const char* what;
    std::string text;
    std::string reason;  // "": longer than the option's limit
  } texts[] = {
      {"invalid UTF-8", "BACS \xff\xfe", "is not valid UTF-8"},
      {"a control byte", "BACS\x1b[2J", "holds the control byte 0x1B"},
      {"a line end", "BACS\n7", "holds the control byte 0x0A"},
      {"a noncharacter", "BACS \xef\xbf\xbe", "holds the noncharacter U+FFFE, which an invoice's SVG cannot carry"},
      {"5,000 characters", std::string(5000, 'x'), ""},
  };
  // Six options by five texts make 30 runs, each labelled by the trace below.
  for (const auto& option : options) {
    for (const auto& text : texts) {
      SCOPED_TRACE(option.names + ", " + text.what);
      std::vector<std::string> args = option.args;
      args.insert(args.begin() + 1, {"--home", home()});
      args.push_back(text.text);
      const std::string reason =
          text.reason.empty() ? "is longer than " + std::to_string(option.limit) + " characters" : text.reason;
      run_result r = run_tool(args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "qalo-invoice: " + option.names + ": " + reason + "\n" + option.try_help);
      EXPECT_EQ(r.out, "");
    }
  }
  // One comparison after the 30 refusals is enough, as a write by one of them would still show.
  EXPECT_EQ(home_files(), before);
  // As long as the limit is a reference still goes in.
  ASSERT_EQ(run_tool(sample_issue()).status, 0);
  // The limit is inclusive: 200 characters pass. The invoice is issued first because this run gets
  // beyond the text check and needs number 16671 in the ledger.
  run_result at_limit = run_tool({"paid", "--home", home(), "16671", "--ref", std::string(200, 'x')});
  EXPECT_EQ(at_limit.status, 0) << at_limit.err;
}

using LongOptions = invoice_home;

// A beginning of a long option's name stands for it, as getopt_long takes
// it; the environment's default gives way to it as to the whole name, and
// it counts as that option given.
TEST_F(LongOptions, ABeginningStandsForTheOptionItBegins) {
  // The environment names a home that does not exist. If --hom were not taken as --home, the tool
  // would turn to this one and fail instead of quietly giving the right answer.
  const std::vector<std::string> not_a_home = {"QALO_INVOICE_HOME=" + home() + "/nowhere"};
  run_result whole = run_tool({"list", "--home", home(), "--format", "tsv"}, not_a_home);
  ASSERT_EQ(whole.status, 0) << whole.err;
  // Covers a value in the next argument, a value after '=', and a mixture. --ho is the shortest
  // beginning of --home that works, since --h begins --help too.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"list", "--hom", home(), "--form", "tsv"},
           {"list", "--ho=" + home(), "--fo=tsv"},
           {"list", "--home=" + home(), "--fo", "tsv"},
       }) {
    run_result r = run_tool(args, not_a_home);
    EXPECT_EQ(r.status, 0) << args[1] << " " << r.err;
    EXPECT_EQ(r.out, whole.out) << args[1];
  }
  // A beginning shared by two options is refused with both named. A repeated option is reported by
  // its full name however it was typed, so --hom with --home, and --fr given twice, are the same
  // mistake.
  const usage_case cases[] = {
      {{"issue", "--e", "cii"},
       "qalo-invoice: option '--e' is ambiguous; possibilities: '--exempt' '--einvoice'\n"
       "Try 'qalo-invoice issue --help'.\n"},
      {{"list", "--h", home()},
       "qalo-invoice: option '--h' is ambiguous; possibilities: '--home' '--help'\n"
       "Try 'qalo-invoice list --help'.\n"},
      {{"list", "--hom", home(), "--home", home()},
       "qalo-invoice: option '--home' given more than once\nTry 'qalo-invoice list --help'.\n"},
      {{"list", "--fr=2", "--fr", "3"},
       "qalo-invoice: option '--from' given more than once\nTry 'qalo-invoice list --help'.\n"},
  };
  expect_refused(cases);
  // One letter more than the ambiguous --h is enough to mean --help.
  run_result help = run_tool({"list", "--he"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, run_tool({"list", "--help"}).out);
}

using BatchFromInput = invoice_home;

const std::string orders =
    "issue_date\tdue_date\tclient_ref\tconcept\tsubtotal\ttotal_vat\n"
    "2026-12-18\t2027-01-17\tA\tX\t1\t2\n"
    "2026-12-18\t2027-01-17\tB\tY\t3,5\t4\n"
    "2026-12-18\t2027-01-17\tC\tZ\t5\t6\n";

TEST_F(BatchFromInput, DashReadsStandardInput) {
  run_result r = run_tool_with_input({"batch", "--svg-only", "--home", home(), "-"}, orders);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "16671\t" + outbox("invoice__16671_2027-01-17.svg") + "\n" + "16672\t" +
                       outbox("invoice__16672_2027-01-17.svg") + "\n");
  EXPECT_EQ(r.err, "-:3: subtotal: '3,5' is not a decimal number\n-: issued 2, failed 1\n");
}

// The lines are known by the content, wherever it comes from: given again
// on standard input or from a file, the issued lines are skipped.
TEST_F(BatchFromInput, ResumesByContent) {
  ASSERT_EQ(run_tool_with_input({"batch", "--svg-only", "--home", home(), "-"}, orders).status, 1);
  run_result again = run_tool_with_input({"batch", "--svg-only", "--home", home(), "-"}, orders);
  // The refused line was not remembered as done, so it is tried and refused again, and the status
  // stays 1 although nothing new could be issued.
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err,
            "-:2: already issued as invoice 16671; skipped (--again issues it again)\n"
            "-:3: subtotal: '3,5' is not a decimal number\n"
            "-:4: already issued as invoice 16672; skipped (--again issues it again)\n"
            "-: issued 0, failed 1, skipped 2 already issued\n");
  std::string file = home() + "/orders.tsv";
  write_file(file, orders);
  run_result from_file = run_tool({"batch", "--svg-only", "--home", home(), file});
  EXPECT_EQ(from_file.out, "");
  // Must stop the test when there is no line, because the next check reads the first one.
  ASSERT_FALSE(lines_of(from_file.err).empty());
  EXPECT_EQ(lines_of(from_file.err)[0], file + ":2: already issued as invoice 16671; skipped (--again issues it again)");
}

// No header is a failure of the data, status 1, and comes without the closing "issued ... failed"
// line that a run with orders prints.
TEST_F(BatchFromInput, EmptyInputHasNoHeader) {
  run_result r = run_tool_with_input({"batch", "--home", home(), "-"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "-: no header line\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
