/*
 * Tries out what issuing an invoice will need of a home and gathers a line for each check that
 * fails, going on to the next, so that one call can report several problems. The template yields
 * at most one line, since its checks build on each other: readable, not empty, well-formed once
 * its tokens are filled. The outbox check has an effect of its own: it makes the directory when it
 * is missing.
 */
#include "qalo-invoice/home/home_problems.h"

#include <cstddef>

#include "qalo-invoice/io/files.h"
#include "qalo-invoice/io/path_search.h"
#include "qalo-invoice/io/xml_check.h"

namespace qalo::invoice_tool {
namespace {

// Every "<:NAME:>" token of a template, filled with a plain word.
std::string tokens_filled(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "<:") == 0) {
      std::size_t end = text.find(":>", i + 2);
      // An opening "<:" that no ":>" follows is copied as it stands, so its bare "<" reaches the
      // XML check; "a<:X:>b" becomes "a0b".
      if (end != std::string::npos) {
        out += "0";
        i = end + 2;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

std::string writable_directory_problem(const std::string& directory) {
  std::string failure = make_directories(directory);
  if (!failure.empty()) return failure;
  return probe_directory(directory);
}

}  // namespace

std::vector<std::string> home_problems(const home_paths& paths, render_mode mode) {
  std::vector<std::string> problems;
  const std::string& template_path = paths.template_svg;
  result<std::string> content = read_whole_file(template_path);
  if (!content.ok()) {
    problems.push_back(content.error());
  } else if (content.value().empty()) {
    problems.push_back(template_path + ": is empty");
  } else if (std::string xml = xml_problem(tokens_filled(content.value())); !xml.empty()) {
    problems.push_back(template_path + ": " + xml);
  }
  if (std::string outbox = writable_directory_problem(paths.outbox); !outbox.empty()) {
    problems.push_back(outbox);
  }
  if (mode == render_mode::pdf && find_on_path("rsvg-convert").empty()) {
    problems.push_back("rsvg-convert is not on PATH; it makes the PDFs");
  }
  const std::string& ledger = paths.ledger;
  result<bool> appendable = opens_to_append(ledger);
  if (!appendable.ok()) {
    problems.push_back(appendable.error());
  } else if (!appendable.value()) {
    problems.push_back(ledger + ": not a regular file");
  }
  return problems;
}

}  // namespace qalo::invoice_tool
