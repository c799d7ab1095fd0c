#include "qalo-invoice/home/ledger.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qalo-invoice/home/preflight.h"
#include "qalo-invoice/input/content_hash.h"
#include "qalo-invoice/input/money.h"
#include "qalo-invoice/issue/batch_input.h"
#include "qalo-invoice/issue/batch_numbering.h"
#include "qalo-invoice/issue/batch_resume.h"
#include "qalo-invoice/issue/render_issued.h"

namespace qalo::invoice_tool {

batch_steps issuer_steps(issuer& session, const batch_input& input, const seller_profile& profile,
                         const einvoice_plan& plan, bool again) {
  // Shared by both steps, which the run copies.
  auto already = std::make_shared<const std::vector<std::optional<ledger_entry>>>(
      again ? std::vector<std::optional<ledger_entry>>(input.lines.size())
            : earlier_entries(session.ledger(), input.origins, batch_hash(input.content)));
  batch_steps steps;
  steps.earlier = [&session, already](std::size_t index) -> std::optional<earlier_issue> {
    const std::optional<ledger_entry>& entry = (*already)[index];
    if (!entry) return std::nullopt;
    earlier_issue earlier;
    earlier.number = entry->record.id;
    earlier.files_missing = files_missing(*entry);
    if (earlier.files_missing) {
      const bool pdf = mode_of(*entry) == render_mode::pdf;
      earlier.path = renderable(*entry).outbox_path(pdf ? ".pdf" : ".svg");
      earlier.remake = [&session, entry = *entry] { return session.render(entry); };
    }
    return earlier;
  };
  steps.number = [&session, &input, &profile, &plan](std::size_t index) {
    numbered_line numbered;
    invoice_outcome& outcome = numbered.outcome;
    qalo::bz::invoice record;
    invoice_amounts amounts;
    std::map<std::string, std::string> tags{{tags::batch, input.origins.identity},
                                            {tags::key, input.origins.lines[index].key},
                                            {tags::seq, std::to_string(input.origins.lines[index].seq)},
                                            {tags::line, std::to_string(index + 1)}};
    outcome.problems = fill_line(input, index, profile, record, amounts, tags);
    if (outcome.problems.empty()) {
      if (amounts.rate_basis_points) tags[tags::vat_rate] = rate_text(*amounts.rate_basis_points);
      // A line the e-invoice could not carry (a date that is not a
      // calendar date above all) fails before it is numbered; what the
      // library refuses it says itself, first.
      std::string refusal =
          close_problems(record).empty() ? einvoice_problem(record, tags, plan, tags[tags::buyer_country]) : "";
      if (tags[tags::buyer_country].empty()) tags.erase(tags::buyer_country);
      if (refusal.empty()) {
        outcome = session.number(record, tags);
      } else {
        outcome.problems.push_back("invoice not issued: " + refusal);
      }
    }
    if (outcome.ok) {
      numbered.render = [&session, entry = session.ledger().entries.back().second] { return session.render(entry); };
    }
    return numbered;
  };
  return steps;
}

}  // namespace qalo::invoice_tool
