/*
 * Checks the client filling with one sample client: the date arithmetic first, then the field_set
 * way with and without `over`, then the text map of a request. Expected values include the source
 * strings and the full wording of refusals, so a change to either shows up here.
 */
#include "qalo-invoice/issue/client_fill.h"

#include <gtest/gtest.h>

namespace qalo::invoice_tool {
namespace {

// The cases cross a year end and the leap year rules: 2028 and 2000 have a 29 February, 2100 has
// none, being a century not divisible by 400. From 2027-12-31, 365 days reach only 2028-12-30
// because 2028 has 366 days.
TEST(PaymentDays, GiveTheDueDate) {
  const struct {
    const char* issue;
    unsigned days;
    const char* due;
  } cases[] = {
      {"2026-12-18", 0, "2026-12-18"},  {"2026-12-18", 30, "2027-01-17"}, {"2028-02-28", 1, "2028-02-29"},
      {"2027-02-28", 1, "2027-03-01"},  {"2100-02-28", 1, "2100-03-01"},  {"2000-02-28", 1, "2000-02-29"},
      {"2026-01-31", 365, "2027-01-31"}, {"2027-12-31", 365, "2028-12-30"},
  };
  for (const auto& c : cases) {
    result<std::string> due = date_after_days(c.issue, c.days);
    // Stops the test on a refusal, before value() is read from a failed result.
    ASSERT_TRUE(due.ok()) << c.issue << due.error();
    EXPECT_EQ(due.value(), c.due) << c.issue << " + " << c.days;
  }
  // Well formed but no day of the calendar, so the shape alone must not pass.
  EXPECT_EQ(date_after_days("2026-02-30", 1).error(),
            "the issue date '2026-02-30' is not a calendar date YYYY-MM-DD, so payment_days cannot give the due "
            "date");
}

// Has no addr2, which leaves a gap between the address lines, and no postcode, buyer_ref or
// peppol, so those must not turn up in a result.
client_entry acme() {
  client_entry c;
  c.key = "acme";
  c.name = "Acme Ltd";
  c.addr1 = "2 Mill Lane";
  c.addr3 = "Halifax";
  c.payment_days = "14";
  c.town = "Hebden Bridge";
  c.country = "IE";
  return c;
}

// Over the environment's defaults the client's values win, its address
// whole; under an invoice's own, they fill only what it leaves out.
TEST(ClientFields, OverDefaultsAndUnderWhatIsGiven) {
  auto at = [](field_set& values, field id) -> std::optional<field_value>& {
    return values[static_cast<std::size_t>(id)];
  };
  field_set defaults;
  at(defaults, field::client_ref) = field_value{"Someone", "QALO_INVOICE_CLIENT_REF"};
  at(defaults, field::cli_addr2) = field_value{"Elsewhere", "QALO_INVOICE_ADDR2"};
  at(defaults, field::due_date) = field_value{"2026-12-25", "QALO_INVOICE_DUE_DATE"};
  at(defaults, field::issue_date) = field_value{"2026-12-18", "--issue-date"};
  // The order matters: this call clears the default due date 2026-12-25, and the next one fills
  // the empty slot with 2026-12-18 plus 14 days, 2027-01-01.
  lay_client_fields(acme(), defaults, true);
  EXPECT_EQ(lay_client_due_date(acme(), defaults), "");
  EXPECT_EQ(at(defaults, field::client_ref)->source, "client 'acme' name");
  EXPECT_EQ(at(defaults, field::cli_addr1)->text, "2 Mill Lane");
  // The default "Elsewhere" must go although the client has no second line, or two addresses would
  // be mixed.
  EXPECT_FALSE(at(defaults, field::cli_addr2));
  EXPECT_EQ(at(defaults, field::cli_addr3)->source, "client 'acme' addr3");
  EXPECT_EQ(at(defaults, field::due_date)->text, "2027-01-01");
  EXPECT_EQ(at(defaults, field::due_date)->source, "client 'acme' payment_days");

  field_set cells;
  // Given but empty, so the client's name still takes its place.
  at(cells, field::client_ref) = field_value{"", "client_ref"};
  at(cells, field::cli_addr2) = field_value{"Own Street", "cli_addr2"};
  at(cells, field::due_date) = field_value{"2027-02-01", "due_date"};
  at(cells, field::issue_date) = field_value{"2026-12-18", "issue_date"};
  lay_client_fields(acme(), cells, false);
  EXPECT_EQ(lay_client_due_date(acme(), cells), "");
  EXPECT_EQ(at(cells, field::client_ref)->text, "Acme Ltd");
  // One line of the invoice's own keeps out the client's whole address, here "2 Mill Lane".
  EXPECT_FALSE(at(cells, field::cli_addr1));
  EXPECT_EQ(at(cells, field::cli_addr2)->text, "Own Street");
  // The invoice's own date stands; payment_days would have made it 2027-01-01.
  EXPECT_EQ(at(cells, field::due_date)->text, "2027-02-01");
}

TEST(ClientFields, UnderAReadersTexts) {
  client_book book;
  book.clients.push_back(acme());
  invoice_request request;
  request.fields = {{"client", "acme"}, {"issue_date", "2026-12-18"}, {"town", "Todmorden"}};
  EXPECT_EQ(lay_request_client(book, true, request), std::vector<line_problem>{});
  // Compares the whole map, so a stray key fails too: there is no cli_addr2 or postcode, and the
  // request's own "Todmorden" wins over the client's "Hebden Bridge".
  EXPECT_EQ(request.fields, (std::map<std::string, std::string>{{"buyer_country", "IE"},
                                                                {"cli_addr1", "2 Mill Lane"},
                                                                {"cli_addr3", "Halifax"},
                                                                {"client", "acme"},
                                                                {"client_ref", "Acme Ltd"},
                                                                {"due_date", "2027-01-01"},
                                                                {"issue_date", "2026-12-18"},
                                                                {"town", "Todmorden"}}));
  // The one-line form carries no details.
  request.fields = {{"client", "acme"}, {"issue_date", "2026-12-18"}, {"cli_addr2", "Own"}};
  EXPECT_EQ(lay_request_client(book, false, request), std::vector<line_problem>{});
  EXPECT_EQ(request.fields.count("town"), 0u);
  EXPECT_EQ(request.fields.count("cli_addr1"), 0u);

  request.fields = {{"client", "acme"}, {"issue_date", "soon"}};
  // The problem stands at due_date, the key being worked out, while its text names the issue date
  // that caused it.
  EXPECT_EQ(lay_request_client(book, true, request),
            (std::vector<line_problem>{{0, "due_date",
                                        "the issue date 'soon' is not a calendar date YYYY-MM-DD, so payment_days "
                                        "cannot give the due date"}}));
  request.fields = {{"client", "acm"}};
  EXPECT_EQ(lay_request_client(book, true, request),
            (std::vector<line_problem>{
                {0, "client", "unknown client 'acm' (did you mean 'acme'?; 'qalo-invoice client add acm' adds one)"}}));
}

}  // namespace
}  // namespace qalo::invoice_tool
