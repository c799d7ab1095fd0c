// What an invoice was issued with, through the built tool: the snapshots of
// the seller profile and template that the ledger names, `render` and
// `check --repair` reproducing the issued invoice whatever changed since,
// the refusal when a snapshot is gone, older ledger lines, PDFs without
// their e-invoice, and a rendering that fails leaving the files as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "einvoice/pdf_attachment.h"
#include "home_fixture.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/input/content_hash.h"
#include "qalo-invoice/io/result.h"
#include "qalo-invoice/seller/profile.h"

namespace qalo::invoice_tool::testing {
namespace {

// What an invoice's files hold: the PDF's text and attachment, the XML and
// the SVG.
struct issued_files {
  // The PDF is held by its text and attachment, not its bytes, so two renderings that differ only
  // elsewhere in the file compare equal. Tests that nothing was written at all use bytes()
  // instead.
  std::string pdf_text, attachment, xml, svg;
  bool operator==(const issued_files& o) const {
    return pdf_text == o.pdf_text && attachment == o.attachment && xml == o.xml && svg == o.svg;
  }
};

// Only the PDF's text and the XML are printed when a comparison fails. A mismatch in the
// attachment or the SVG alone still fails but does not show in the message.
std::ostream& operator<<(std::ostream& os, const issued_files& f) {
  return os << "PDF text:\n" << f.pdf_text << "\nXML:\n" << f.xml;
}

// A home whose invoices get a CII e-invoice, with one issue command.
class Issued : public invoice_home {
 protected:
  // The base set-up runs first, then this writes the profile that the tests start from, in place
  // of any that is there.
  void SetUp() override {
    invoice_home::SetUp();
    write_file(profile(), einvoice_profile_text);
  }
  std::string profile() const { return invoice_dir() + "/profile"; }
  std::string template_svg() const { return invoice_dir() + "/template.svg"; }
  std::string issued_dir() const { return invoice_dir() + "/issued"; }
  // The name is made of the tag, number and due date of the first invoice issue() makes, so
  // changing "smith" or the due date there means changing it here. Invoices issued with another
  // tag get other names, and this goes on naming the first.
  std::string file(const char* extension) const {
    return outbox(std::string("invoice_smith_16671_2027-01-17") + extension);
  }
  // The VAT is 20% of the subtotal: 1234.50 * 0.20 = 246.90. Tests vary single arguments through
  // with_value(), so every flag they change must be present here.
  std::vector<std::string> issue() const {
    return {"issue",      "--home",       home(),         "--issue-date", "2026-12-18",    "--due-date",
            "2027-01-17", "--client-ref", "Smith & Sons", "--concept",    "Boiler repair", "--subtotal",
            "1234.50",    "--vat",        "246.90",       "--addr",       "4 Mill Lane",   "--tag",
            "smith"};
  }
  // A failed ASSERT leaves only this function, not the test that called it. Standard error must be
  // empty too, so an invoice issued with a warning does not count as a good start.
  void issue_one() {
    run_result r = run_tool(issue());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.err, "");
  }
  // A missing file reads as "<missing>", so a comparison fails and shows which file is gone. Only
  // the attachment's content is taken; a test that needs the reason for a failed read asks
  // read_attachment() itself.
  issued_files files() const {
    return {exists(file(".pdf")) ? pdf_text(file(".pdf")) : "<missing>",
            einvoice::read_attachment(file(".pdf"), einvoice::attachment_name).content,
            read_file(file(".xml")).value_or("<missing>"), read_file(file(".svg")).value_or("<missing>")};
  }
  // The raw bytes of the three files, to tell that nothing was touched.
  std::string bytes() const {
    // The "|" after each file keeps bytes from passing unnoticed from one file to the next, and
    // "<missing>" tells a file that is gone from an empty one. Without the PDF the text starts
    // "<missing>|".
    std::string all;
    for (const char* extension : {".pdf", ".xml", ".svg"}) all += read_file(file(extension)).value_or("<missing>") + "|";
    return all;
  }
  // Reads the ledger with the tool's own read_entries(). A line it cannot read fails the test but
  // does not stop it, so the entries returned may then be fewer than the lines.
  std::vector<issued_invoice> entries() const {
    std::vector<issued_invoice> read;
    std::istringstream input(ledger());
    read_entries(
        input, [&read](std::size_t, const issued_invoice& entry) { read.push_back(entry); },
        [](std::size_t line, const std::string& reason) { ADD_FAILURE() << "line " << line << ": " << reason; });
    return read;
  }
  // With the error code a directory that does not exist gives no names instead of throwing. The
  // names are sorted because a directory is listed in no set order, so "profile-..." comes before
  // "template-...".
  std::vector<std::string> issued_names() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(issued_dir(), error)) {
      names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Whatever the outbox holds besides final files: staging left behind.
  std::vector<std::string> outbox_temporaries() const {
    // No error code is passed here, so a missing outbox throws and fails the test rather than
    // passing for an empty one.
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(invoice_dir() + "/outbox")) {
      std::string name = item.path().filename().string();
      // rfind() with position 0 looks only at the start of the name, so this keeps the names that
      // do not begin with "invoice_".
      if (name.rfind("invoice_", 0) != 0) names.push_back(name);
    }
    return names;
  }
  // Changes each ledger line, which then stands for one an older version
  // wrote, without a check word.
  void rewrite_ledger(const std::function<std::string(std::string)>& change) {
    std::string text;
    // The check words are taken off first, so that the changed line is judged by what it holds and
    // not by a word made for the old text.
    for (const std::string& line : lines_of(without_check_words(ledger()))) text += change(line) + "\n";
    write_file(invoice_dir() + "/ledger", text);
  }
};

TEST_F(Issued, TheLedgerNamesSnapshotsStoredOnceByContent) {
  issue_one();
  result<seller_profile> read = read_profile(profile());
  ASSERT_EQ(read.error(), "");
  const seller_profile& used = read.value();
  // The profile's snapshot is the parsed profile formatted again, not the bytes of the file, while
  // the template is kept byte for byte. The expected hashes below are taken from these two forms.
  const std::string profile_snapshot = format_profile(used);
  const std::string template_bytes = read_file(template_svg()).value_or("");
  const std::string p = batch_hash(profile_snapshot), t = batch_hash(template_bytes);
  EXPECT_EQ(issued_names(), (std::vector<std::string>{"profile-" + p, "template-" + t + ".svg"}));
  EXPECT_EQ(read_file(issued_dir() + "/profile-" + p).value_or(""), profile_snapshot);
  EXPECT_EQ(read_file(issued_dir() + "/template-" + t + ".svg").value_or(""), template_bytes);
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].profile_hash, p);
  EXPECT_EQ(entries()[0].template_hash, t);

  // The same profile again adds no file; a changed one adds its own and
  // keeps the first.
  ASSERT_EQ(run_tool(with_value(issue(), "--tag", "again")).status, 0);
  // The same contents hash to the same names, so the second invoice leaves the two files as they
  // are. The changed trading name then adds one profile, making three: two profiles and one
  // template.
  EXPECT_EQ(issued_names().size(), 2u);
  ASSERT_EQ(run_tool({"profile", "set", "--home", home(), "trading_name", "New Owner"}).status, 0);
  ASSERT_EQ(run_tool(with_value(issue(), "--tag", "third")).status, 0);
  std::vector<issued_invoice> all = entries();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].profile_hash, p);
  EXPECT_NE(all[2].profile_hash, p);
  EXPECT_EQ(all[2].template_hash, t);
  EXPECT_EQ(issued_names().size(), 3u);
  EXPECT_TRUE(exists(issued_dir() + "/profile-" + all[2].profile_hash));
  // The earlier invoices still need the first profile, so check must find the ledger consistent
  // with both kept.
  EXPECT_EQ(run_tool({"check", "--home", home()}).status, 0);
}

// A changed template is a remark and not a problem: check still exits with 0 and ends in
// "consistent".
TEST_F(Issued, CheckSaysWhenTheTemplateIsNotTheOneTheLatestInvoiceWasIssuedWith) {
  issue_one();
  EXPECT_EQ(run_tool({"check", "--home", home()}).out, "counter 1, ledger 1 invoice, 0 void\nconsistent\n");
  const std::string issued_with = read_file(template_svg()).value_or("");
  // An XML comment changes the template's bytes and so its hash, but nothing that is drawn. The
  // comparison is by content, not by looks.
  write_file(template_svg(), issued_with + "<!-- new -->\n");
  run_result check = run_tool({"check", "--home", home()});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.out, "counter 1, ledger 1 invoice, 0 void\ntemplate: " + template_svg() +
                           " differs from the one invoice 16671 was issued with; invoices issued from now on use it, "
                           "issued ones keep theirs\nconsistent\n");
  // The next invoice is issued with it.
  ASSERT_EQ(run_tool(with_value(issue(), "--tag", "next")).status, 0);
  // Only the latest invoice counts for the remark. It is gone now although the first invoice was
  // issued with another template.
  EXPECT_EQ(run_tool({"check", "--home", home()}).out, "counter 2, ledger 2 invoices, 0 void\nconsistent\n");
}

TEST_F(Issued, ASnapshotHoldingSomethingElseRefusesBeforeANumber) {
  result<seller_profile> read = read_profile(profile());
  ASSERT_EQ(read.error(), "");
  const seller_profile& used = read.value();
  // The snapshot's name can be told before anything is issued, since it follows from the profile
  // alone. The test puts a file with other contents there.
  const std::string path = issued_dir() + "/profile-" + batch_hash(format_profile(used));
  // No invoice has been issued in this home yet, so the test makes the directory itself.
  std::filesystem::create_directories(issued_dir());
  write_file(path, "trading_name = Someone Else\n");
  run_result r = run_tool(issue());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qalo-invoice: invoice not issued: " + path + " holds something else than its name says\n");
  EXPECT_EQ(r.out, "");
  // The counter and the ledger are untouched, so no number is used up, and the file in the way is
  // not overwritten.
  EXPECT_EQ(counter(), "0");
  EXPECT_EQ(ledger(), "");
  EXPECT_EQ(read_file(path).value_or(""), "trading_name = Someone Else\n");
}

// What changed in the home after the invoice was issued.
struct change_case {
  const char* name;
  // The two paths are handed in because profile() and template_svg() are protected: code in a
  // test, whose class derives from Issued, may not call them through a plain Issued reference.
  std::function<void(const Issued&, const std::string& profile, const std::string& template_svg)> change;
};

TEST_F(Issued, RenderAndRepairReproduceTheIssuedInvoiceWhateverChangedSince) {
  const change_case cases[] = {
      {"profile changed",
       [](const Issued&, const std::string& profile, const std::string&) {
         write_file(profile,
                    "trading_name = New Owner Ltd\naddress_line1 = 9 Other Road\nvat_number = GB999999973\n"
                    "iban = GB82WEST12345698765432\n");
       }},
      {"profile emptied", [](const Issued&, const std::string& profile, const std::string&) { write_file(profile, ""); }},
      {"date format changed",
       [](const Issued&, const std::string& profile, const std::string&) {
         write_file(profile, std::string(einvoice_profile_text) + "date_format = long\n");
       }},
      {"profile deleted",
       [](const Issued&, const std::string& profile, const std::string&) { std::filesystem::remove(profile); }},
      {"template changed",
       [](const Issued&, const std::string&, const std::string& svg) {
         // The new text goes in before the last closing tag, so this template stays well-formed
         // and would render visibly different if it were used.
         std::string text = read_file(svg).value_or("");
         write_file(svg, text.substr(0, text.rfind("</svg>")) + "<text x=\"10\" y=\"10\">CHANGED</text></svg>\n");
       }},
      {"template not well-formed",
       [](const Issued&, const std::string&, const std::string& svg) { write_file(svg, "<svg><:ID:>"); }},
  };
  for (const change_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case issues anew before its change.
    std::string saved_profile = read_file(profile()).value_or("");
    std::string saved_template = read_file(template_svg()).value_or("");
    // With the counter at 0 and an empty ledger the next invoice is 16671 again, the number file()
    // names. The snapshots and the outbox files go too, so that nothing left by the case before
    // can pass for this one's.
    write_file(invoice_dir() + "/lastiid", "0");
    write_file(invoice_dir() + "/ledger", "");
    std::filesystem::remove_all(issued_dir());
    for (const char* extension : {".pdf", ".xml", ".svg"}) std::filesystem::remove(file(extension));
    issue_one();
    const issued_files before = files();
    // Two empty attachments would also compare equal below, so the test first makes sure that
    // there is one and that it is the XML file's content.
    ASSERT_NE(before.attachment, "");
    ASSERT_EQ(before.attachment, before.xml);

    c.change(*this, profile(), template_svg());
    run_result render = run_tool({"render", "--home", home(), "16671"});
    EXPECT_EQ(render.status, 0) << render.err;
    EXPECT_EQ(render.err, "");
    EXPECT_EQ(render.out, "16671\t" + file(".pdf") + "\n");
    // The change above must not show anywhere: text, attachment, XML and SVG are all as they were
    // issued.
    EXPECT_EQ(files(), before);

    // The SVG stays, so the repair has an invoice with two of its three files gone and must bring
    // back the same contents.
    for (const char* extension : {".pdf", ".xml"}) std::filesystem::remove(file(extension));
    run_result repair = run_tool({"check", "--repair", "--home", home()});
    EXPECT_EQ(repair.status, 0) << repair.out << repair.err;
    EXPECT_EQ(repair.err, "");
    EXPECT_NE(repair.out.find("repaired: invoice 16671 rendered again\n"), std::string::npos) << repair.out;
    EXPECT_EQ(files(), before);
    EXPECT_EQ(outbox_temporaries(), std::vector<std::string>{});

    // Both are written back whatever the case changed, which also brings a deleted profile back
    // for the next case.
    write_file(profile(), saved_profile);
    write_file(template_svg(), saved_template);
  }
}

TEST_F(Issued, AMissingOrChangedSnapshotRefusesAndLeavesTheFilesAsTheyWere) {
  issue_one();
  // at() throws if the ledger gave no entry, so the paths below are never built from one that is
  // not there.
  const issued_invoice entry = entries().at(0);
  const std::string profile_path = issued_dir() + "/profile-" + entry.profile_hash;
  const std::string template_path = issued_dir() + "/template-" + entry.template_hash + ".svg";
  const std::string saved_profile = read_file(profile_path).value_or("");
  const std::string saved_template = read_file(template_path).value_or("");
  struct refusal_case {
    const char* name;
    std::function<void()> damage;
    std::string reason;
  };
  // The lambdas hold the paths and saved texts by reference and run only in the loop, while the
  // reasons are built here. The hash in a reason is that of the damaged contents, so it must be
  // taken from the same text the lambda writes.
  const refusal_case cases[] = {
      {"profile snapshot deleted", [&] { std::filesystem::remove(profile_path); },
       profile_path + ": No such file or directory"},
      {"template snapshot deleted", [&] { std::filesystem::remove(template_path); },
       template_path + ": No such file or directory"},
      {"profile snapshot changed", [&] { write_file(profile_path, saved_profile + "phone = 0113 000\n"); },
       profile_path + " does not hold what it was issued with (its content hash is " +
           batch_hash(saved_profile + "phone = 0113 000\n") + ")"},
      {"template snapshot changed", [&] { write_file(template_path, "<svg/>"); },
       template_path + " does not hold what it was issued with (its content hash is " + batch_hash("<svg/>") + ")"},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    // render and check give the same sentence; render puts the program's name before it on
    // standard error, check prints it bare among its findings.
    const std::string said = "invoice 16671: the issued invoice cannot be reproduced: " + c.reason;
    const std::string before = bytes();
    run_result render = run_tool({"render", "--home", home(), "16671"});
    EXPECT_EQ(render.status, 1);
    EXPECT_EQ(render.out, "");
    EXPECT_EQ(render.err, "qalo-invoice: " + said + "\n");
    EXPECT_EQ(bytes(), before);

    run_result check = run_tool({"check", "--home", home()});
    EXPECT_EQ(check.status, 1);
    // There is no hint at --repair after the count, unlike for a PDF that lacks its e-invoice,
    // since rendering again cannot mend this.
    EXPECT_EQ(check.out, "counter 1, ledger 1 invoice, 0 void\n" + said + "\n1 problem\n");

    // A repair that would have to render it again leaves it alone.
    std::filesystem::remove(file(".pdf"));
    const std::string without_pdf = bytes();
    run_result repair = run_tool({"check", "--repair", "--home", home()});
    EXPECT_EQ(repair.status, 1);
    EXPECT_NE(repair.out.find("not repaired: invoice 16671 rendered again: " + said + "\n"), std::string::npos)
        << repair.out;
    EXPECT_EQ(bytes(), without_pdf);
    EXPECT_EQ(outbox_temporaries(), std::vector<std::string>{});

    // The render after the snapshots are put back makes the PDF removed above again, so the next
    // case starts with all files. It also shows that restoring the contents is enough.
    write_file(profile_path, saved_profile);
    write_file(template_path, saved_template);
    ASSERT_EQ(run_tool({"render", "--home", home(), "16671"}).status, 0);
  }
}

// `text` with each run of blanks and line ends one blank: the page wraps
// its blocks where it must.
std::string one_line(const std::string& text) {
  // Blanks at the start are dropped, since nothing precedes them, while a run at the end leaves
  // one blank. "\n Due  date\n17" becomes "Due date 17", which a plain find() can match however
  // the page was wrapped.
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\f';
    if (!blank) {
      out += c;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  return out;
}

// The page prints its dates as the profile's date_format says; the ledger
// and the e-invoice keep them YYYY-MM-DD.
TEST_F(Issued, ThePagePrintsItsDatesInTheProfilesDateFormat) {
  const struct {
    const char* format;
    const char* issue_date;
    const char* due_date;
  } cases[] = {
      {"iso", "2026-12-18", "2027-01-17"},
      {"uk", "18/12/2026", "17/01/2027"},
      {"long", "18 December 2026", "17 January 2027"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // Starting the numbers over gives each case invoice 16671 and the same file names. The
    // snapshots may stay, as each format makes a different profile and so a different name.
    write_file(invoice_dir() + "/lastiid", "0");
    write_file(invoice_dir() + "/ledger", "");
    for (const char* extension : {".pdf", ".xml", ".svg"}) std::filesystem::remove(file(extension));
    write_file(profile(), std::string(einvoice_profile_text) + "date_format = " + c.format + "\n");
    issue_one();
    const std::string page = one_line(files().pdf_text);
    EXPECT_NE(page.find(std::string("Issue date ") + c.issue_date), std::string::npos) << page;
    EXPECT_NE(page.find(std::string("Due date ") + c.due_date), std::string::npos) << page;
    EXPECT_NE(page.find(std::string("Payment due by ") + c.due_date), std::string::npos) << page;
    // The iso case prints this very date, so only the other formats can require that it is absent.
    if (std::string(c.format) != "iso") {
      EXPECT_EQ(page.find("2026-12-18"), std::string::npos) << page;
    }
    // The XML writes the date without hyphens, whatever the page's format.
    EXPECT_NE(files().xml.find("20261218"), std::string::npos);
    EXPECT_EQ(entries().at(0).record.issue_date, "2026-12-18");
    EXPECT_EQ(entries().at(0).record.due_date, "2027-01-17");
  }
}

// The tax point and what a credit note credits are dates of the page too;
// a date of free text is printed as it is.
TEST_F(Issued, TheDetailsAndACreditNotePrintTheirDatesSo) {
  write_file(profile(), std::string(einvoice_profile_text) + "date_format = uk\n");
  // "+30" counts from the issue date: 13 days to the end of December and 17 more give 2027-01-17,
  // printed as 17/01/2027.
  run_result lines = run_tool({"issue", "--home", home(), "--issue-date", "2026-12-18", "--due-date", "+30",
                               "--client-ref", "Smith & Sons", "--addr", "4 Mill Lane", "--item", "Survey", "--qty",
                               "1", "--price", "100", "--vat-rate", "20", "--tax-point", "2026-12-10"});
  ASSERT_EQ(lines.status, 0) << lines.err;
  // The output is the number, a tab, the path and a line end. The path starts after the tab, and
  // the length leaves out the line end: for "16671\ta.pdf\n", 12 characters with the tab at 5, it
  // is 12 - 5 - 2 = 5.
  const std::string invoice_pdf = lines.out.substr(lines.out.find('\t') + 1, lines.out.size() - lines.out.find('\t') - 2);
  const std::string page = one_line(pdf_text(invoice_pdf));
  EXPECT_NE(page.find("Tax point: 10/12/2026"), std::string::npos) << page;
  EXPECT_NE(page.find("Due date 17/01/2027"), std::string::npos) << page;

  // "today" is taken from QALO_INVOICE_TODAY, so the date expected below does not depend on the
  // day the test runs.
  run_result credit =
      run_tool({"credit", "16671", "--home", home(), "--reason", "Wrong rate", "--issue-date", "today"},
               {"QALO_INVOICE_TODAY=2026-12-20"});
  ASSERT_EQ(credit.status, 0) << credit.err;
  const std::string credit_pdf = credit.out.substr(credit.out.find('\t') + 1, credit.out.size() - credit.out.find('\t') - 2);
  const std::string note = one_line(pdf_text(credit_pdf));
  EXPECT_NE(note.find("Credits invoice 16671 of 18/12/2026: Wrong rate"), std::string::npos) << note;
  EXPECT_NE(note.find("20/12/2026"), std::string::npos) << note;
  // This prefix covers both the credited invoice's date and the note's own, so neither may be left
  // in ISO form.
  EXPECT_EQ(note.find("2026-12-"), std::string::npos) << note;

  std::vector<std::string> free_text = with_value(issue(), "--issue-date", "18 Dec");
  free_text = with_value(free_text, "--due-date", "in 30 days");
  free_text.insert(free_text.end(), {"--einvoice", "none"});
  run_result older = run_tool(free_text);
  ASSERT_EQ(older.status, 0) << older.err;
  // The invoice and the credit note took 16671 and 16672, so this one is 16673. The due date goes
  // into the file name as given, blanks included.
  const std::string older_page = one_line(pdf_text(outbox("invoice_smith_16673_in 30 days.pdf")));
  EXPECT_NE(older_page.find("Issue date 18 Dec"), std::string::npos) << older_page;
  EXPECT_NE(older_page.find("Payment due by in 30 days"), std::string::npos) << older_page;
}

// A profile snapshot of the tool before it printed dates in other forms
// holds no date_format: such an invoice renders ISO dates, as it was issued.
TEST_F(Issued, AnOlderSnapshotWithoutADateFormatRendersIsoDates) {
  issue_one();
  const issued_files issued = files();
  const std::string hex = entries().at(0).profile_hash;
  std::string older;
  for (const std::string& line : lines_of(read_file(issued_dir() + "/profile-" + hex).value_or(""))) {
    // payment_days is left out along with date_format; every other line of the snapshot is kept in
    // its order.
    if (line.rfind("date_format", 0) != 0 && line.rfind("payment_days", 0) != 0) older += line + "\n";
  }
  // Makes sure that the loop kept the rest of the profile and did not leave an empty snapshot.
  ASSERT_NE(older.find("iban"), std::string::npos);
  // Other contents need another name, or the snapshot would be refused as changed. So it is stored
  // under its own hash and the ledger line is pointed to it.
  const std::string older_hex = batch_hash(older);
  write_file(issued_dir() + "/profile-" + older_hex, older);
  // 8 is the length of "profile=", so the whole old tag is replaced. If the line held no such tag,
  // replace() would throw and fail the test.
  rewrite_ledger([&](std::string line) { return line.replace(line.find("profile=" + hex), 8 + hex.size(), "profile=" + older_hex); });
  // Today's profile asks for long dates, so ISO dates on the page can only come from the snapshot.
  write_file(profile(), std::string(einvoice_profile_text) + "date_format = long\n");
  run_result render = run_tool({"render", "--home", home(), "16671"});
  EXPECT_EQ(render.status, 0) << render.err;
  EXPECT_EQ(render.err, "");
  EXPECT_EQ(files(), issued);
  EXPECT_NE(one_line(files().pdf_text).find("Issue date 2026-12-18"), std::string::npos);
}

TEST_F(Issued, AnOlderLedgerLineRendersWithTodaysProfileAndTemplateAndSaysSo) {
  issue_one();
  const issued_files issued = files();
  // As older versions wrote it: no snapshot tags, no snapshots.
  rewrite_ledger([](std::string line) { return without_snapshot_tags(line); });
  std::filesystem::remove_all(issued_dir());
  const std::string warning =
      "qalo-invoice: invoice 16671: its ledger line does not keep what it was issued with: rendered with today's "
      "seller profile and template\n";

  // The warning does not make it a failure: the status is 0, and as neither profile nor template
  // has changed since, the files come out the same.
  run_result render = run_tool({"render", "--home", home(), "16671"});
  EXPECT_EQ(render.status, 0) << render.err;
  EXPECT_EQ(render.err, warning);
  EXPECT_EQ(files(), issued);

  std::filesystem::remove(file(".pdf"));
  run_result repair = run_tool({"check", "--repair", "--home", home()});
  EXPECT_EQ(repair.status, 0) << repair.out;
  EXPECT_EQ(repair.err, warning);
  EXPECT_EQ(files(), issued);

  // Today's profile is what it renders with.
  std::string renamed = einvoice_profile_text;
  // 14 is the length of "Bramble Design". The loop ends because the new name does not contain the
  // old one.
  for (std::size_t at; (at = renamed.find("Bramble Design")) != std::string::npos;) renamed.replace(at, 14, "New Owner");
  write_file(profile(), renamed);
  run_result again = run_tool({"render", "--home", home(), "16671"});
  EXPECT_EQ(again.err, warning);
  const issued_files now = files();
  EXPECT_EQ(now.xml.find("Bramble"), std::string::npos);
  EXPECT_NE(now.xml.find("New Owner Ltd"), std::string::npos);
  EXPECT_NE(now.pdf_text.find("New Owner"), std::string::npos) << now.pdf_text;
}

// Without snapshot tags the broken template of today is the one used, the opposite of an invoice
// with snapshots, which renders whatever became of the template.
TEST_F(Issued, AnOlderLedgerLineWithATemplateNowNotWellFormedLeavesItsSvgAsItWas) {
  run_result r = run_tool([this] {
    std::vector<std::string> args = issue();
    args.push_back("--svg-only");
    return args;
  }());
  ASSERT_EQ(r.status, 0) << r.err;
  rewrite_ledger([](std::string line) { return without_snapshot_tags(line); });
  std::filesystem::remove_all(issued_dir());
  write_file(template_svg(), "<svg><:ID:>");
  const std::string before = bytes();
  run_result render = run_tool({"render", "--home", home(), "16671"});
  EXPECT_EQ(render.status, 1);
  EXPECT_EQ(render.out, "");
  // The warning comes before the failure, as the choice of today's profile and template is told
  // even when the rendering then fails.
  EXPECT_EQ(render.err,
            "qalo-invoice: invoice 16671: its ledger line does not keep what it was issued with: rendered with "
            "today's seller profile and template\nqalo-invoice: " +
                file(".svg") +
                ": not well-formed XML (line 1: Premature end of data in tag svg line 1)\nqalo-invoice: invoice "
                "16671: its SVG was not made\n");
  // bytes() also notes the files that are missing, so a PDF or XML that the failed run had made
  // would show here.
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(outbox_temporaries(), std::vector<std::string>{});
}

TEST_F(Issued, CheckFindsAPdfWithoutItsEinvoiceAndRepairOrRenderMendsIt) {
  issue_one();
  const issued_files issued = files();
  // The PDF as the converter alone made it, before the e-invoice went in.
  const struct {
    const char* name;
    std::vector<std::string> mend;
    std::string said;
  } cases[] = {
      {"check --repair", {"check", "--repair", "--home", home()}, "repaired: invoice 16671 rendered again\n"},
      {"render --missing", {"render", "--missing", "--home", home()}, "16671\t" + file(".pdf") + "\n"},
  };
  // Each case starts from the files the one before mended, so both ways must restore the issued
  // contents.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Converting the invoice's own SVG gives a PDF with the right page but no attachment, which
    // the next line makes sure of.
    ASSERT_EQ(run_program({"rsvg-convert", "-f", "pdf", "-o", file(".pdf"), file(".svg")}).status, 0);
    ASSERT_NE(einvoice::read_attachment(file(".pdf"), einvoice::attachment_name).error, "");
    run_result check = run_tool({"check", "--home", home()});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, "counter 1, ledger 1 invoice, 0 void\ninvoice 16671: " + file(".pdf") +
                             " does not carry its e-invoice factur-x.xml\n1 problem; 'qalo-invoice check --repair' "
                             "mends 1 of them\n");
    run_result mend = run_tool(c.mend);
    EXPECT_EQ(mend.status, 0) << mend.out << mend.err;
    // For render --missing this shows that a PDF without its e-invoice counts as missing, although
    // the file exists.
    EXPECT_NE(mend.out.find(c.said), std::string::npos) << mend.out;
    EXPECT_EQ(files(), issued);
    EXPECT_EQ(run_tool({"check", "--home", home()}).status, 0);
  }
}

TEST_F(Issued, AFailedRenderingLeavesTheFilesAsTheyWere) {
  issue_one();
  const std::string before = bytes();
  struct converter_case {
    const char* name;
    // The second script relies on being called as "-f pdf -o FILE", which makes the output its
    // fourth argument. It exits with 0, so only a look at the PDF's end can tell that it is
    // incomplete.
    const char* script;
    std::string err;
  };
  const converter_case cases[] = {
      {"the converter fails", "#!/bin/sh\nexit 3\n",
       "rsvg-convert exited with status 3\nqalo-invoice: invoice 16671: its PDF was not made\n"},
      {"the converter writes part of a PDF and succeeds", "#!/bin/sh\nprintf '%%PDF-1.5\\n1 0 obj' > \"$4\"\n",
       "qalo-invoice: " + file(".pdf") +
           ": the PDF is cut short (it does not end in %%EOF)\nqalo-invoice: invoice 16671: its PDF was not made\n"},
  };
  for (const converter_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir bin;
    write_converter(bin.path(), c.script);
    run_result r = run_tool({"render", "--home", home(), "16671"}, {"PATH=" + bin.path() + ":/usr/bin:/bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    // The issued files are still whole although the second script did write output, and no staging
    // file stays behind.
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(outbox_temporaries(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace qalo::invoice_tool::testing
