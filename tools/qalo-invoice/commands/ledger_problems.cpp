/*
 * Prints what reading the ledger and the payments file found wrong, a flushed line for each
 * problem, and returns their number, 0 meaning none.
 */
#include "qalo-invoice/commands/ledger_problems.h"

#include "qalo-invoice/home/cut_off_line.h"

namespace qalo::invoice_tool {

std::size_t report_ledger_problems(std::ostream& err, const std::string& path, const ledger_summary& summary) {
  auto broken = summary.damaged.begin();
  auto words = summary.word_problems.begin();
  while (broken != summary.damaged.end() || words != summary.word_problems.end()) {
    // Merges two lists that must each be in line order: damage at 2 and 5 and a word problem at 3
    // come out as 2, 3, 5. On the same line the word problem goes first.
    const bool damage_first = words == summary.word_problems.end() ||
                              (broken != summary.damaged.end() && broken->first < words->first);
    const auto& [line, text] = damage_first ? *broken++ : *words++;
    err << path << ':' << line << ": " << text << '\n' << std::flush;
  }
  if (summary.cut_off) {
    err << cut_off_line_text(path, summary.lines + 1) << "; 'qalo-invoice check --repair' removes it\n" << std::flush;
  }
  return summary.damaged.size() + summary.word_problems.size() + (summary.cut_off ? 1 : 0);
}

std::size_t report_payments_problems(std::ostream& err, const std::string& path, const payments_summary& summary) {
  for (const auto& [line, text] : summary.problems) err << path << ':' << line << ": " << text << '\n' << std::flush;
  return summary.problems.size();
}

}  // namespace qalo::invoice_tool
