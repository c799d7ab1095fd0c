#include "qalo-invoice/issue/credit_note.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/home/entry_lines.h"
#include "qalo-invoice/home/home_ledger.h"
#include "qalo-invoice/home/ledger_scan.h"
#include "qalo-invoice/input/line_totals.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/issue/lines_invoice.h"

namespace qalo::invoice_tool {
namespace {

// What a credited line is matched on.
struct line_key {
  std::string description;
  vat_category category;
  // In basis points, and 0 for a category other than standard.
  std::int64_t rate;

  // The order std::map needs; lines equal in all three parts fall into one group, whatever their
  // quantity or price.
  bool operator<(const line_key& o) const {
    return std::tie(description, category, rate) < std::tie(o.description, o.category, o.rate);
  }
};

// The rate counts only for standard lines, so a rate left on a zero-rated or exempt line cannot
// split its group.
line_key key_of(const invoice_line& line) {
  const line_vat& vat = line.vat;
  return {line.description, vat.category, vat.category == vat_category::standard ? vat.rate_basis_points : 0};
}

// The invoice's lines of one key, and what credit notes took of them.
struct line_group {
  std::size_t first = 0;  // the invoice's line number of the first, from 1
  std::vector<invoice_line> lines;
  line_vat vat;
  std::int64_t net_pence = 0;
  std::vector<invoice_line> credited;
  std::int64_t credited_pence = 0;

  // Net pence still to credit; callers take 0 or less as nothing left.
  std::int64_t left() const { return net_pence - credited_pence; }
};

std::string no_line_text(const line_key& key) {
  const std::string text = quoted_value(key.description);
  switch (key.category) {
    case vat_category::zero_rated:
      return "no zero-rated line " + text;
    case vat_category::exempt:
      return "no exempt line " + text;
    case vat_category::standard:
      break;
  }
  return "no line " + text + " at " + rate_text(key.rate) + "% VAT";
}

// What earlier credit notes took at one standard rate.
struct rate_taken {
  std::int64_t net_pence = 0;
  std::int64_t vat_pence = 0;
};

// The invoice's group of standard rate `rate`, if it has one.
const vat_group* standard_group(const priced_invoice& invoice, std::int64_t rate) {
  for (const vat_group& group : invoice.breakdown) {
    if (group.category == vat_category::standard && group.rate_basis_points == rate) return &group;
  }
  return nullptr;
}

// The VAT of `credit` at the standard rates it takes the last of, where that
// is not the rate of its own net there: what the earlier credit notes
// (`taken`) left of `billed`'s VAT at each, as each one's VAT rounded on its
// own would not add up to it. Fails, saying why after "invoice N: ", when
// they took more VAT at a rate than it charged.
result<vat_by_rate> last_of_rates(const priced_invoice& billed, const std::map<std::int64_t, rate_taken>& taken,
                                  const priced_invoice& credit) {
  vat_by_rate left;
  for (const vat_group& group : credit.breakdown) {
    if (group.category != vat_category::standard) continue;
    const vat_group* charged = standard_group(billed, group.rate_basis_points);
    auto found = taken.find(group.rate_basis_points);
    const rate_taken before = found == taken.end() ? rate_taken{} : found->second;
    if (charged == nullptr || charged->net_pence - before.net_pence != group.net_pence) continue;
    const std::int64_t vat = charged->vat_pence - before.vat_pence;
    if (vat < 0) {
      return failed{"its credit notes took " + pence_text(-vat) + " more VAT at " + rate_text(group.rate_basis_points) +
                    "% than it charged, so the rest of it at that rate cannot be credited"};
    }
    if (vat != group.vat_pence) left[group.rate_basis_points] = vat;
  }
  return left;
}

// What is left of a group partly credited, as one line.
invoice_line left_line(const line_group& group) {
  // A group gets its first line as soon as it is made, so front() has one to give.
  const invoice_line& first = group.lines.front();
  // Quantities can be subtracted only when the group is a single line and each credit of it had
  // the same unit, price and discount.
  bool alike = group.lines.size() == 1;
  std::int64_t quantity = first.quantity;
  for (const invoice_line& taken : group.credited) {
    alike = alike && taken.unit == first.unit && taken.unit_price == first.unit_price &&
            taken.discount_basis_points == first.discount_basis_points;
    quantity -= taken.quantity;
  }
  if (alike && quantity > 0) {
    invoice_line line = first;
    line.quantity = quantity;
    // Rounding to pence can make the remaining quantity price differently from what is left, so
    // the line is used only when both agree. Of 10 at 5.00 with 4 credited, 6 remain at 30.00,
    // which is 50.00 less 20.00.
    if (line_net(line) == group.left()) return line;
  }
  // Otherwise the rest becomes a quantity of one at the amount left: 1250 pence gives a unit price
  // of 125000, or 12.50.
  invoice_line line;
  line.description = first.description;
  line.quantity = ten_thousandths;
  line.unit_price = group.left() * 100;  // pence in ten-thousandths of a pound
  line.vat = group.vat;
  return line;
}

using group_map = std::map<line_key, line_group>;

// The lines of `billed` (the priced lines of `invoice`) in groups by key.
// Fails, after `refused` ("invoice N: "), when a line's VAT is fixed, not a
// rate, as no part of such a line can be told.
result<group_map> billed_groups(const issued_invoice& invoice, const priced_invoice& billed,
                                const std::string& refused) {
  group_map groups;
  for (std::size_t i = 0; i < billed.lines.size(); ++i) {
    const invoice_line& line = billed.lines[i];
    if (line.vat.fixed_vat_pence) {
      const invoice_amounts amounts = entry_amounts(invoice);
      return failed{refused + "its VAT " + pence_text(amounts.vat_pence) + " is not a rate of its subtotal " +
                    pence_text(amounts.subtotal_pence) + ", so its line cannot be credited"};
    }
    line_group& group = groups[key_of(line)];
    if (group.lines.empty()) {
      group.first = i + 1;
      group.vat = line.vat;
    }
    group.lines.push_back(line);
    group.net_pence += billed.line_net_pence[i];
  }
  return groups;
}

// What the invoice's earlier credit notes left of it.
struct credits_before {
  std::int64_t total_left = 0;
  std::map<std::int64_t, rate_taken> rates;  // by standard rate: what earlier credit notes took
};

// Takes what each of `notes` credited off `before` and, line by line, off
// the `groups` of their keys. "" or why one cannot be told, after `refused`.
std::string take_credit_notes(const std::vector<issued_invoice>& notes, const std::string& refused, group_map& groups,
                              credits_before& before) {
  for (const issued_invoice& note : notes) {
    result<priced_invoice> taken = priced_entry(note);
    if (!taken.ok()) return taken.error();
    if (std::string why = lines_disagreement(note); !why.empty()) {
      return refused + "what its credit note " + std::to_string(note.record.id) + " took cannot be told: " + why;
    }
    before.total_left -= taken.value().total_pence;
    for (const vat_group& group : taken.value().breakdown) {
      if (group.category != vat_category::standard) continue;
      before.rates[group.rate_basis_points].net_pence += group.net_pence;
      before.rates[group.rate_basis_points].vat_pence += group.vat_pence;
    }
    for (std::size_t i = 0; i < taken.value().lines.size(); ++i) {
      auto group = groups.find(key_of(taken.value().lines[i]));
      if (group == groups.end()) continue;
      group->second.credited.push_back(taken.value().lines[i]);
      group->second.credited_pence += taken.value().line_net_pence[i];
    }
  }
  return "";
}

// With no lines given: the lines of every group with something left, in
// order, whole where nothing of it was credited yet.
result<std::vector<invoice_line>> lines_left(const std::vector<const line_group*>& in_order) {
  std::vector<invoice_line> lines;
  for (const line_group* group : in_order) {
    if (group->left() <= 0) continue;
    if (group->credited.empty()) {
      lines.insert(lines.end(), group->lines.begin(), group->lines.end());
    } else {
      lines.push_back(left_line(*group));
    }
  }
  return lines;
}

// The lines `given`, each with the VAT of the group it matches. Fails,
// after `refused`, for a line matching none, and for a group (in the
// invoice's order, `in_order`) they would take more of than is left.
result<std::vector<invoice_line>> lines_given(const std::vector<invoice_line>& given, const group_map& groups,
                                              const std::vector<const line_group*>& in_order,
                                              const std::string& refused) {
  std::vector<invoice_line> lines;
  std::map<const line_group*, std::int64_t> taken;
  for (const invoice_line& line : given) {
    auto group = groups.find(key_of(line));
    if (group == groups.end()) return failed{refused + no_line_text(key_of(line))};
    invoice_line matched = line;
    matched.vat = group->second.vat;
    lines.push_back(matched);
    taken[&group->second] += line_net(matched);
  }
  for (const line_group* group : in_order) {
    auto credit = taken.find(group);
    if (credit == taken.end() || credit->second <= group->left()) continue;
    return failed{refused + "line " + std::to_string(group->first) + " " + quoted_value(group->lines.front().description) +
                  ": " + pence_text(credit->second) + " is more than the " + pence_text(std::max<std::int64_t>(group->left(), 0)) +
                  " left of it"};
  }
  return lines;
}

}  // namespace

result<credited_invoice> read_credited(const home_store& store, std::uint64_t number) {
  credited_invoice found;
  result<ledger_summary> read = store.read_entries([&](std::size_t, issued_invoice& entry) {
    if (entry.is_credit_note() && entry.credit.number == number) found.credit_notes.push_back(entry);
    if (entry.record.id != number || found.invoice) return;
    found.in_ledger = true;
    found.is_void = entry.is_void();
    if (!entry.is_void()) found.invoice = std::move(entry);
  });
  if (!read.ok()) return failed{read.error()};
  if (!found.in_ledger) found.cut_off = cut_off_naming(store, read.value(), number);
  return found;
}

result<credit_taken> credit_lines(const credited_invoice& credited, const std::vector<invoice_line>& given) {
  const issued_invoice& invoice = *credited.invoice;
  const std::string refused = "invoice " + std::to_string(invoice.record.id) + ": ";
  result<priced_invoice> priced = priced_entry(invoice);
  if (!priced.ok()) return failed{priced.error()};
  // What is left to credit is weighed by the lines; lines that are not the
  // amounts billed would credit what was never billed.
  if (std::string why = lines_disagreement(invoice); !why.empty()) {
    return failed{refused + why + ", so it cannot be credited"};
  }
  const priced_invoice& billed = priced.value();
  result<group_map> grouped = billed_groups(invoice, billed, refused);
  if (!grouped.ok()) return failed{grouped.error()};
  group_map& groups = grouped.value();
  credits_before before;
  before.total_left = billed.total_pence;
  if (std::string why = take_credit_notes(credited.credit_notes, refused, groups, before); !why.empty()) {
    return failed{why};
  }
  // In the invoice's order, for the lines left and the messages.
  std::vector<const line_group*> in_order;
  for (const auto& [key, group] : groups) in_order.push_back(&group);
  std::sort(in_order.begin(), in_order.end(), [](const line_group* a, const line_group* b) { return a->first < b->first; });
  const bool any_left = std::any_of(in_order.begin(), in_order.end(), [](const line_group* g) { return g->left() > 0; });
  if (before.total_left <= 0 || !any_left) return failed{refused + "credited in full already"};

  result<std::vector<invoice_line>> lines =
      given.empty() ? lines_left(in_order) : lines_given(given, groups, in_order, refused);
  if (!lines.ok()) return failed{lines.error()};
  priced_result credit = price_invoice(lines.value());
  if (!credit.problems.empty()) return failed{"credit note not issued: " + credit.problems.front().reason};
  result<vat_by_rate> vat_left = last_of_rates(billed, before.rates, credit.invoice);
  if (!vat_left.ok()) return failed{refused + vat_left.error()};
  give_vat(credit.invoice, vat_left.value());
  if (credit.invoice.vat_pence == 0) {
    return failed{refused + "the VAT left of it is 0.00, which a credit note cannot carry"};
  }
  if (credit.invoice.total_pence > before.total_left) {
    return failed{refused + "total " + pence_text(credit.invoice.total_pence) + " is more than the " +
                  pence_text(before.total_left) + " left of it"};
  }
  return credit_taken{lines.value(), vat_left.value()};
}

issued_invoice credit_note_entry(const issued_invoice& invoice, const credit_taken& taken, const std::string& date,
                               const std::string& reason) {
  const qalo::bz::invoice billed = renderable(invoice);
  priced_invoice priced = price_invoice(taken.lines).invoice;
  give_vat(priced, taken.vat_left);
  issued_invoice entry;
  qalo::bz::invoice& record = entry.record;
  record.issue_date = date;
  record.due_date = date;
  record.client_ref = billed.client_ref;
  record.cli_addr1 = billed.cli_addr1;
  record.cli_addr2 = billed.cli_addr2;
  record.cli_addr3 = billed.cli_addr3;
  record.file_tag = billed.file_tag;
  record.concept = "Credit note for invoice " + std::to_string(invoice.record.id);
  // Negative, so that a sum over the ledger gives what was billed.
  record.subtotal = static_cast<double>(-priced.net_pence) / 100.0;
  record.total_vat = static_cast<double>(-priced.vat_pence) / 100.0;
  keep_lines(taken.lines, entry);
  if (!taken.vat_left.empty()) entry.credit.vat_left = vat_by_rate_text(taken.vat_left);
  entry.credit.number = invoice.record.id;
  entry.credit.date = invoice.record.issue_date;
  entry.credit.reason = reason;
  for (std::string issued_invoice::*field :
       {&issued_invoice::buyer_country, &issued_invoice::client, &issued_invoice::buyer_ref, &issued_invoice::order_ref,
        &issued_invoice::town, &issued_invoice::postcode, &issued_invoice::buyer_endpoint}) {
    entry.*field = invoice.*field;
  }
  return entry;
}

}  // namespace qalo::invoice_tool
