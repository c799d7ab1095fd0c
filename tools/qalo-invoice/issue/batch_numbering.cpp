#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/ledger.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qalo-invoice/input/money.h"
#include "qalo-invoice/input/record_checks.h"
#include "qalo-invoice/issue/batch_input.h"
#include "qalo-invoice/issue/batch_numbering.h"
#include "qalo-invoice/issue/batch_resume.h"
#include "qalo-invoice/issue/client_fill.h"
#include "qalo-invoice/issue/render_issued.h"

namespace qalo::invoice_tool {

namespace {

// What an earlier run of batch `input` did with `line`, if one numbered it;
// none when it is issued `again`.
std::optional<earlier_issue> earlier_of(issuer& session, const batch_input& input, const batch_line& line,
                                        bool again) {
  if (again) return std::nullopt;
  std::optional<ledger_place> place = earlier_place(session.ledger(), input, line);
  if (!place) return std::nullopt;
  earlier_issue earlier;
  earlier.number = place->number;
  // The home is locked: the line is where start() found it.
  result<issued_invoice> read = session.entry_at(*place);
  if (!read.ok()) {
    // Unreadable now: made again, which says why it cannot be.
    earlier.files_missing = true;
    earlier.unreadable = read.error();
    return earlier;
  }
  const issued_invoice& entry = read.value();
  earlier.files_missing = files_missing(entry);
  if (earlier.files_missing) {
    const bool pdf = mode_of(entry) == render_mode::pdf;
    earlier.path = renderable(entry).outbox_path(pdf ? ".pdf" : ".svg");
    earlier.remake = entry_line(entry);
    earlier.room = session.files_room(entry);
  }
  return earlier;
}

// Fills the invoice of `line` into `record` and `details`, as issuer_steps()
// says; its problems, and its refusal by its e-invoice, go into `result`'s
// outcome. True when it is to be numbered.
bool invoice_of_line(const batch_input& input, const batch_line& line, const seller_profile& profile,
                     const client_book& clients, const einvoice_plan& plan, qalo::bz::invoice& record,
                     issued_invoice& details, numbered_line& result) {
  invoice_outcome& outcome = result.outcome;
  invoice_amounts amounts;
  details.batch.batch = input.identity;
  details.batch.key = line.origin.key;
  details.batch.seq = line.origin.seq;
  details.batch.line = line.number;
  outcome.problems = fill_invoice(input, line, profile, clients, record, amounts, details, result.placed);
  if (!outcome.problems.empty()) return false;
  result.placed = false;
  // An invoice of lines keeps its rates in its lines.
  if (amounts.rate_basis_points && details.lines.empty()) details.vat_rate = amounts.rate_basis_points;
  // A line the e-invoice could not carry (a date that is not a
  // calendar date above all) fails before it is numbered; what the
  // library refuses it says itself, first.
  // A client's syntax stands in for the profile's, line by line.
  einvoice_plan own;
  const einvoice_plan* line_plan = &plan;
  const client_entry* client = !details.client.empty() ? clients.find(details.client) : nullptr;
  if (!plan.given && client != nullptr && parse_einvoice_syntax(client->einvoice_syntax)) {
    own = {effective_syntax(std::nullopt, &profile, client->einvoice_syntax), profile, false};
    line_plan = &own;
    details.einvoice = own.syntax;
  }
  std::string refusal;
  if (line_plan->syntax == einvoice_syntax::peppol && client != nullptr && details.buyer_endpoint.empty()) {
    refusal = client_endpoint_problem(*client);
  }
  if (refusal.empty() && close_problems(record).empty()) {
    refusal = einvoice_problem(record, details, *line_plan, details.buyer_country);
  }
  if (!refusal.empty()) {
    outcome.problems.push_back("invoice not issued: " + refusal);
    return false;
  }
  return true;
}

// A job is the entry's line, as the ledger holds it: the worker, forked
// maybe before the entry was numbered, reads the entry back from it.
invoice_outcome render_job(issuer& session, const std::string& job) {
  issued_invoice entry;
  const std::string line = !job.empty() && job.back() == '\n' ? job.substr(0, job.size() - 1) : job;
  if (std::string failure = parse_entry(line, entry); !failure.empty()) {
    invoice_outcome outcome;
    outcome.problems.push_back("ledger entry to render: " + failure);
    return outcome;
  }
  return session.render(entry);
}

}  // namespace

batch_steps issuer_steps(issuer& session, const batch_input& input, const seller_profile& profile,
                         const client_book& clients, const einvoice_plan& plan, bool again) {
  batch_steps steps;
  steps.earlier = [&session, &input, again](const batch_line& line) {
    return earlier_of(session, input, line, again);
  };
  steps.number = [&session, &input, &profile, &clients, &plan](const std::vector<batch_line>& block,
                                                               const room_held& held) {
    std::vector<numbered_line> results(block.size());
    std::vector<issuer::to_number> to_number;
    std::vector<std::size_t> numbering;  // indexes into block of to_number's
    for (std::size_t k = 0; k < block.size(); ++k) {
      qalo::bz::invoice record;
      issued_invoice details;
      if (!invoice_of_line(input, block[k], profile, clients, plan, record, details, results[k])) continue;
      to_number.push_back({std::move(record), std::move(details)});
      numbering.push_back(k);
    }
    std::vector<issuer::numbered> numbered = session.number_all(to_number, held);
    for (std::size_t j = 0; j < numbering.size(); ++j) {
      numbered_line& result = results[numbering[j]];
      result.outcome = std::move(numbered[j].outcome);
      if (result.outcome.ok) {
        result.render = entry_line(numbered[j].entry);
      }
    }
    return results;
  };
  steps.render = [&session](const std::string& job) { return render_job(session, job); };
  return steps;
}

}  // namespace qalo::invoice_tool
