/*
 * Builds the invoices and credit notes that tests hand to the writers and then to the validators.
 * Small functions take a document by value and return a changed copy, so calls nest, and where two
 * of them set the same field the outermost call wins. Amounts are whole pence: line_of() prices a
 * line, with_lines() derives breakdown and totals from the lines, and with_amounts() sets all of
 * them by hand for a single line. The table functions at the end combine these pieces into named
 * cases, the Peppol tables by passing documents through peppol_of().
 */
#include "einvoice/sample_documents.h"

#include <optional>

#include "einvoice/decimal_text.h"
#include "einvoice/document_sums.h"
#include "qalo-invoice/base/address_schemes.h"

namespace qalo::invoice_tool::einvoice::testing {

// Quantity, price, discount and rate stay as decimal text in the line; only the amounts become
// pence. A quantity, price or discount that scaled_decimal() gives no value for counts as 0
// without any error, so a typing slip in a sample shows up as a zero amount.
invoice_line line_of(const std::string& name, const std::string& quantity, const std::string& unit_code,
                     const std::string& price, const std::string& discount, vat_category category,
                     const std::string& rate) {
  invoice_line l;
  l.item_name = name;
  l.quantity = quantity;
  l.unit_code = unit_code;
  l.unit_price = price;
  l.discount_percent = discount;
  l.category = category;
  l.vat_rate = rate;
  // Both factors carry four decimals, so their product is pounds times 10^8, and dividing by 10^6
  // leaves pence. For 14 at 12.40, 140000 x 124000 / 1000000 = 17360.
  std::int64_t gross = rounded_product(scaled_decimal(quantity, 4).value_or(0), scaled_decimal(price, 4).value_or(0),
                                       1000000);
  // The discount is taken from the gross already rounded to pence, not from the exact product.
  // Screws at 8.99 less 5 %: 899 x 50000 / 1000000 = 44.95, so 45 pence off and a net of 854.
  if (!discount.empty()) l.discount_pence = rounded_product(gross, scaled_decimal(discount, 4).value_or(0), 1000000);
  l.net_pence = gross - l.discount_pence;
  return l;
}

// Replaces lines, breakdown and totals together, so they cannot disagree after a change of lines.
// Everything else in `d`, such as its kind, parties and references, is kept, which lets a part
// credit be made from a whole one.
document with_lines(document d, std::vector<invoice_line> lines, const std::string& exemption_reason) {
  d.lines = std::move(lines);
  document_sums sums = sums_of(d.lines, exemption_reason);
  d.vat_breakdown = sums.vat_breakdown;
  d.totals = sums.totals;
  return d;
}

// The nets at 20 % are 66000, 17360, 854 and 4625 pence, 88839 in all; the car seat's 8999 stands
// alone at 5 %. The credit note samples reuse some of these lines.
document joiners_week() {
  const vat_category s = vat_category::standard;
  return with_lines(plain_document(),
                    {
                        line_of("Labour, fitting the kitchen", "3", "DAY", "220.00", "", s, "20"),
                        line_of("Oak skirting", "14", "MTR", "12.40", "", s, "20"),
                        line_of("Screws", "1", "C62", "8.99", "5", s, "20"),
                        line_of("Materials", "1", "C62", "46.25", "", s, "20"),
                        line_of("Child car seat", "1", "C62", "89.99", "", s, "5"),
                    },
                    "");
}

// The base of nearly every other sample. Breakdown and totals are written by hand instead of
// through sums_of(), so a change to the line's net or rate must be carried into both. The town has
// no field of its own here: it is the last address line.
document plain_document() {
  document d;
  d.number = "16671";
  d.issue_date = "2026-12-18";
  d.due_date = "2027-01-17";
  d.seller.trading_name = "Bramble Design";
  d.seller.legal_name = "Bramble Design Ltd";
  d.seller.address = {{"12 High Street", "Leeds"}, "LS1 4AB", "GB", ""};
  d.seller.vat_number = "GB123456789";
  d.seller.company_number = "01234567";
  d.seller.email = "accounts@bramble.example";
  d.seller.phone = "+44 113 496 0000";
  d.buyer.name = "Hollin Foods plc";
  d.buyer.address = {{"4 Mill Lane", "York"}, "", "GB", ""};
  invoice_line line;
  line.item_name = "Label design, December";
  line.unit_price = "100.00";
  line.net_pence = 10000;
  line.vat_rate = "20";
  d.lines = {line};
  d.vat_breakdown = {{vat_category::standard, "20", 10000, 2000, ""}};
  d.totals = {10000, 10000, 2000, 12000, 12000};
  d.payment_reference = "16671";
  d.payment.account_name = "Bramble Design Ltd";
  d.payment.iban = "GB29NWBK60161331926819";
  d.payment.bic = "NWBKGB2L";
  d.payment.terms = "30 days net";
  return d;
}

// Cuts the text off at exactly `length` characters, even inside the seed or the pattern. Since the
// pattern holds non-ASCII letters, the result can have more bytes than characters.
std::string hostile_text(const std::string& seed, std::size_t length) {
  static const std::string pattern = "& \"quoted\" 'single' <tag> Zürich Łódź ";
  std::string text;
  std::size_t characters = 0;
  // Whole UTF-8 sequences, counted as one character each.
  auto append = [&](const std::string& from) {
    // Takes a lead byte and the continuation bytes (10xxxxxx) after it as one step. The two bytes
    // of "ü" are thus copied together and counted once, and the cut never leaves half a letter,
    // which would make the XML invalid UTF-8.
    for (std::size_t i = 0; i < from.size() && characters < length;) {
      std::size_t end = i + 1;
      while (end < from.size() && (static_cast<unsigned char>(from[end]) & 0xC0) == 0x80) ++end;
      text.append(from, i, end - i);
      ++characters;
      i = end;
    }
  };
  append(seed + " ");
  while (characters < length) append(pattern);
  return text;
}

namespace {

// VAT rounded half up from the exact product of pence and a rate given in
// tenths of a percent.
std::int64_t vat_of(std::int64_t net, std::int64_t rate_tenths) {
  // Adding 500 before dividing by 1000 rounds to the nearest penny, for a net that is not
  // negative. 12345 at 17.5 %: 12345 x 175 = 2160375, giving 2160; 1 penny at 20 % gives 700 /
  // 1000 = 0, so that sample carries no VAT.
  return (net * rate_tenths + 500) / 1000;
}

// The single line at `net` pence and `rate`, with the VAT of it.
document with_amounts(document d, std::int64_t net, const std::string& rate, std::int64_t rate_tenths) {
  // Expects a document of exactly one line of quantity 1: the unit price is set to the net, and
  // the breakdown below covers this line alone. at() throws if there is no line. `rate` and
  // `rate_tenths` must state the same rate, such as "17.5" and 175.
  invoice_line& line = d.lines.at(0);
  line.unit_price = pence_text(net);
  line.net_pence = net;
  line.vat_rate = rate;
  std::int64_t vat = vat_of(net, rate_tenths);
  d.vat_breakdown = {{vat_category::standard, rate, net, vat, ""}};
  d.totals = {net, net, vat, net + vat, net + vat};
  return d;
}

// Every text field set to a hostile text of `length` bytes.
document hostile(document d, std::size_t length) {
  // Only text changes; amounts, dates, categories and rates stay, so the sums still hold. The
  // seeds differ from field to field, so a value written in the wrong element can be recognised.
  auto h = [length](const char* seed) { return hostile_text(seed, length); };
  d.number = h("N");
  d.seller.trading_name = h("trading");
  d.seller.legal_name = h("legal");
  d.seller.address.lines = {h("s1"), h("s2"), h("s3"), h("town")};
  d.seller.address.postcode = h("pc");
  d.seller.vat_number = h("GB");
  d.seller.company_number = h("co");
  d.seller.email = h("mail");
  d.seller.phone = h("tel");
  d.buyer.name = h("buyer");
  d.buyer.address.lines = {h("b1"), h("b2"), h("btown")};
  for (invoice_line& line : d.lines) line.item_name = h("item");
  // Only exempt entries get a reason; the other categories keep theirs as it was.
  for (vat_subtotal& entry : d.vat_breakdown)
    if (entry.category == vat_category::exempt) entry.exemption_reason = h("exempt");
  // Drops the tax point date and whatever else the references held before the three texts are set.
  d.references = {};
  d.references.buyer_reference = h("buyer ref");
  d.references.order_reference = h("order");
  d.references.note = h("note");
  d.payment_reference = h("ref");
  d.payment.account_name = h("acct");
  d.payment.iban = h("GB");
  d.payment.bic = h("BIC");
  d.payment.terms = h("terms");
  return d;
}

// Clears IBAN and BIC so that one kind of account remains. The digits are the same account as the
// plain document's IBAN, whose tail is 60161331926819. Must be applied after hostile(), which
// would fill the IBAN and BIC again.
document sort_code(document d) {
  d.payment.iban.clear();
  d.payment.bic.clear();
  d.payment.sort_code = "601613";
  d.payment.account_number = "31926819";
  return d;
}

document lines(document d, std::size_t seller_lines, std::size_t buyer_lines) {
  static const std::vector<std::string> seller = {"Unit 3", "Canal Wharf", "Holbeck", "Leeds"};
  static const std::vector<std::string> buyer = {"Hollin House", "4 Mill Lane", "York"};
  // Takes lines from the end of the list, so the town stays last however few are asked for: 1
  // gives "Leeds", 2 gives "Holbeck", "Leeds". The counts must not exceed 4 for the seller and 3
  // for the buyer, or the range would start before the list.
  d.seller.address.lines.assign(seller.end() - static_cast<long>(seller_lines), seller.end());
  d.buyer.address.lines.assign(buyer.end() - static_cast<long>(buyer_lines), buyer.end());
  return d;
}

// The two standard lines, 15000 and 1250 pence, are not neighbours, and Z and E lines carry an
// empty rate, which the UBL writer turns into 0.
document mixed_categories() {
  return with_lines(plain_document(),
                    {
                        line_of("Design work", "2.5", "HUR", "60", "", vat_category::standard, "20"),
                        line_of("Printed books", "40", "C62", "7.25", "", vat_category::zero_rated, ""),
                        line_of("Exam fees", "1", "C62", "150", "", vat_category::exempt, ""),
                        line_of("Proofs by courier", "1", "C62", "12.5", "", vat_category::standard, "20"),
                    },
                    "Exempt: examination services");
}

// Each property cycles with its own period, so the lines differ in their combinations yet every
// run gives the same document. Index 5 is a zero-rated line of 6 C62 at 6.005 less 7.5 %: gross
// 3603, discount 270, net 3333 pence.
document many_lines(std::size_t count) {
  static const char* const units[] = {"C62", "HUR", "DAY", "MTR", "KGM"};
  static const char* const rates[] = {"20", "5", "17.5"};
  std::vector<invoice_line> lines;
  for (std::size_t i = 0; i < count; ++i) {
    std::string quantity = std::to_string(i % 7 + 1) + (i % 3 == 0 ? ".125" : "");
    // Adding 1000 and dropping the first digit keeps leading zeros: 5 becomes "005", where plain
    // to_string() would give ".5".
    std::string price = std::to_string(i % 50 + 1) + "." + std::to_string(1000 + i % 9999).substr(1);
    vat_category category = i % 11 == 5 ? vat_category::zero_rated : vat_category::standard;
    lines.push_back(line_of("Item " + std::to_string(i + 1), quantity, units[i % 5], price, i % 4 == 1 ? "7.5" : "",
                            category, category == vat_category::standard ? rates[i % 3] : ""));
  }
  return with_lines(plain_document(), std::move(lines), "");
}

// The references of the samples that give each of them.
invoice_references every_reference() {
  invoice_references r;
  r.tax_point_date = "2026-12-15";
  r.buyer_reference = "CC-4410";
  r.order_reference = "PO 88123";
  r.note = "Work at 4 Mill Lane, week 50";
  return r;
}

}  // namespace

std::vector<named_document> validation_table() {
  document p = plain_document();
  document referenced = joiners_week();
  referenced.references = every_reference();
  document town = p;
  // Here the town has its own field for both parties, so the address lines no longer end with it.
  town.buyer.address = {{"Hollin House", "4 Mill Lane"}, "YO1 7HH", "GB", "York"};
  town.seller.address.town = "Leeds";
  town.seller.address.lines = {"Unit 3", "Canal Wharf", "Holbeck"};
  // The first cases probe rounding and size: 851063821 pence at 17.5 % has VAT of 148936169 and a
  // total of 999999990. The discount case covers fractions of a penny (11375 less 12.5 % is
  // 1421.875, taken as 1422) and a line discounted to a net of 0.
  return {
      {"rate20_penny", with_amounts(p, 1, "20", 200)},
      {"rate5_hundred", with_amounts(p, 10000, "5", 50)},
      {"rate17_5_odd", with_amounts(p, 12345, "17.5", 175)},
      {"rate20_largest", with_amounts(p, 999999999, "20", 200)},
      {"rate17_5_largest_total", with_amounts(p, 851063821, "17.5", 175)},
      {"hostile_short", hostile(with_amounts(p, 4999, "20", 200), 40)},
      {"hostile_200", hostile(with_amounts(p, 250050, "17.5", 175), 200)},
      {"hostile_200_sort_code", sort_code(hostile(with_amounts(p, 77, "5", 50), 200))},
      {"lines_1_1", lines(p, 1, 1)},
      {"lines_2_2", lines(p, 2, 2)},
      {"lines_3_3", lines(p, 3, 3)},
      {"lines_4_3_sort_code", sort_code(lines(p, 4, 3))},
      {"sort_code_no_extras", [&] {
         // Leaves out what a seller may not have given. With phone and email both empty, the UBL
         // writer must omit the whole contact group, not write it empty.
         document d = sort_code(p);
         d.payment.account_name.clear();
         d.payment.terms.clear();
         d.seller.trading_name.clear();
         d.seller.company_number.clear();
         d.seller.email.clear();
         d.seller.phone.clear();
         return d;
       }()},
      {"one_line_of_the_lines_model", with_lines(p, {line_of("Survey", "1", "C62", "100.00", "",
                                                               vat_category::standard, "20")}, "")},
      {"two_lines_two_rates",
       with_lines(p,
                  {line_of("Design", "1", "C62", "400", "", vat_category::standard, "20"),
                   line_of("Printed leaflets", "1000", "C62", "0.0875", "", vat_category::standard, "5")},
                  "")},
      {"joiners_week", joiners_week()},
      {"joiners_week_sort_code", sort_code(joiners_week())},
      {"mixed_s_z_e", mixed_categories()},
      {"hostile_mixed_s_z_e", hostile(mixed_categories(), 200)},
      {"discounts", with_lines(p,
                               {line_of("Consulting", "2.5", "HUR", "45.5", "12.5", vat_category::standard, "20"),
                                line_of("Cable", "3.3333", "MTR", "1.1111", "33.3333", vat_category::standard, "20"),
                                line_of("Return visit", "1", "C62", "80", "100", vat_category::standard, "20")},
                               "")},
      {"tax_point_refs_note", referenced},
      {"town_and_postcode", town},
      {"lines_500", many_lines(500)},
  };
}

// Amounts are copied as they are and stay positive; the document kind alone makes it a credit. For
// a part credit, wrap the result in with_lines().
document credit_note_of(const document& invoice, const std::string& number, const std::string& issue_date,
                        const std::string& reason) {
  document d = invoice;
  d.kind = document_kind::credit_note;
  d.number = number;
  d.issue_date = issue_date;
  d.due_date.clear();
  // Drops the account details, since money flows back to the buyer and the note asks for no
  // transfer.
  d.payment = {};
  d.payment.terms = "Refunded to your account within 14 days";
  d.payment_reference.clear();
  // Reads from `invoice`, because `d` already carries the note's own number and date.
  d.preceding_invoices = {{invoice.number, invoice.issue_date}};
  d.credit_reason = reason;
  return d;
}

std::vector<named_document> credit_note_table() {
  const vat_category s = vat_category::standard;
  document week = joiners_week();
  document refs = week;
  refs.references = every_reference();
  document hostile_note = credit_note_of(plain_document(), "16692", "2027-01-05", hostile_text("reason", 200));
  hostile_note.preceding_invoices[0].number = hostile_text("invoice", 200);
  // The part credit has the same issue date as its invoice, the earliest a note can sensibly bear.
  return {
      {"credit_whole_one_line", credit_note_of(plain_document(), "16690", "2027-01-05", "Order cancelled")},
      {"credit_part_two_rates",
       with_lines(credit_note_of(week, "16691", "2026-12-18", "Returned: 4 m of skirting and the car seat"),
                  {line_of("Oak skirting", "4", "MTR", "12.40", "", s, "20"),
                   line_of("Child car seat", "1", "C62", "89.99", "", s, "5")},
                  "")},
      {"credit_z_and_e",
       with_lines(credit_note_of(mixed_categories(), "16693", "2027-01-05", "Exam withdrawn, 10 books returned"),
                  {line_of("Printed books", "10", "C62", "7.25", "", vat_category::zero_rated, ""),
                   line_of("Exam fees", "1", "C62", "150", "", vat_category::exempt, "")},
                  "Exempt: examination services")},
      {"credit_discounts",
       with_lines(credit_note_of(week, "16694", "2027-01-05", "Screws and consulting charged twice"),
                  {line_of("Screws", "1", "C62", "8.99", "5", s, "20"),
                   line_of("Consulting", "2.5", "HUR", "45.5", "12.5", s, "20")},
                  "")},
      {"credit_tax_point_refs_note", credit_note_of(refs, "16695", "2027-01-05", "Kitchen job cancelled")},
      {"credit_hostile_texts", hostile_note},
  };
}

document credit_note_of_two_invoices() {
  document d = credit_note_of(plain_document(), "16696", "2027-01-05", "Labels not used");
  d.preceding_invoices.push_back({"16675", "2026-12-20"});
  return d;
}

document peppol_of(document d) {
  d.seller.endpoint = uk_vat_address(d.seller.vat_number);
  d.buyer.endpoint = {gln_scheme, "5060012349998"};
  // Peppol asks for a buyer reference or an order reference; a document that has either is left
  // alone.
  if (d.references.buyer_reference.empty() && d.references.order_reference.empty())
    d.references.buyer_reference = "CC-4410";
  return d;
}

std::vector<named_document> peppol_table() {
  document p = peppol_of(plain_document());
  document order_only = p;
  // Removes the buyer reference that peppol_of() filled in, so that the order reference stands
  // alone.
  order_only.references = {};
  order_only.references.order_reference = "PO 88123";
  document vat_bare = p;
  // Changes the id only; the scheme set by peppol_of() stays.
  vat_bare.seller.endpoint.id = "123456789";
  document both_gln = p;
  both_gln.seller.endpoint = {gln_scheme, "5012345678900"};
  both_gln.buyer.endpoint = {gln_scheme, "5790000435975"};
  document buyer_vat = p;
  buyer_vat.buyer.endpoint = {uk_vat_scheme, "GB987654321"};
  document referenced = joiners_week();
  referenced.references = every_reference();
  return {
      {"peppol_one_line", p},
      {"peppol_order_reference_only", order_only},
      {"peppol_vat_number_without_prefix", vat_bare},
      {"peppol_gln_both", both_gln},
      {"peppol_buyer_vat_number", buyer_vat},
      {"peppol_one_line_sort_code", sort_code(p)},
      {"peppol_joiners_week", peppol_of(joiners_week())},
      {"peppol_joiners_week_sort_code", sort_code(peppol_of(joiners_week()))},
      {"peppol_mixed_s_z_e", peppol_of(mixed_categories())},
      {"peppol_tax_point_refs_note", peppol_of(referenced)},
      {"peppol_hostile_mixed_s_z_e", peppol_of(hostile(mixed_categories(), 200))},
      {"peppol_lines_500", peppol_of(many_lines(500))},
  };
}

std::vector<named_document> peppol_credit_note_table() {
  std::vector<named_document> notes;
  // The case named credit_tax_point_refs_note has both a reason and a note, so in Peppol form it
  // takes the branch of the UBL writer that joins them.
  for (auto& [name, doc] : credit_note_table()) notes.push_back({"peppol_" + name, peppol_of(doc)});
  notes.push_back({"peppol_credit_two_invoices", peppol_of(credit_note_of_two_invoices())});
  return notes;
}

}  // namespace qalo::invoice_tool::einvoice::testing
