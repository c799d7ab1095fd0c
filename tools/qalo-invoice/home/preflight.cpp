#include "qalo-invoice/home/preflight.h"

#include <libxml/parser.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {
namespace {

// Every "<:NAME:>" token of a template, filled with a plain word.
std::string tokens_filled(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "<:") == 0) {
      std::size_t end = text.find(":>", i + 2);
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

std::vector<std::string> close_problems(const qalo::bz::invoice& record) {
  std::vector<std::string> problems;
  const std::pair<const char*, const std::string*> texts[] = {{"issue_date", &record.issue_date},
                                                              {"due_date", &record.due_date},
                                                              {"client_ref", &record.client_ref},
                                                              {"concept", &record.concept}};
  for (const auto& [name, text] : texts) {
    if (text->empty()) problems.push_back(std::string("invalid ") + name);
  }
  const std::pair<const char*, double> amounts[] = {{"subtotal", record.subtotal}, {"total_vat", record.total_vat}};
  for (const auto& [name, amount] : amounts) {
    if (amount == 0 || !std::isfinite(amount)) problems.push_back(std::string("invalid ") + name);
  }
  return problems;
}

std::string fit_problem(const seller_profile& profile, const qalo::bz::invoice& record,
                        const invoice_amounts& amounts) {
  qalo::bz::invoice numbered = record;
  numbered.closed = true;
  numbered.id = std::numeric_limits<std::uint64_t>::max();
  return make_tool_tokens(profile, numbered, amounts).error();
}

namespace {

// One parser per thread, kept for every document that thread checks. A
// new parser makes a dictionary of names, and libxml2 takes one global lock
// to make, share and free every dictionary; with a tree built besides,
// most of a check's time went to that lock and to allocating the tree's
// nodes. This one builds no tree: the callbacks that make elements, text
// and references are cleared, while those of the document and its internal
// subset stay, so that entities declared there are still known. Whether a
// document is well-formed is the parser's own finding either way, and so
// are its messages.
class xml_checker {
 public:
  xml_checker() : context_(xmlNewParserCtxt()) {
    if (context_ == nullptr) return;
    xmlSAXHandler* sax = context_->sax;
    sax->startElementNs = nullptr;
    sax->endElementNs = nullptr;
    sax->startElement = nullptr;
    sax->endElement = nullptr;
    sax->characters = nullptr;
    sax->ignorableWhitespace = nullptr;
    sax->cdataBlock = nullptr;
    sax->comment = nullptr;
    sax->processingInstruction = nullptr;
    sax->reference = nullptr;
  }
  ~xml_checker() {
    if (context_ != nullptr) xmlFreeParserCtxt(context_);
  }
  xml_checker(const xml_checker&) = delete;
  xml_checker& operator=(const xml_checker&) = delete;

  std::string problem(const std::string& text) {
    if (context_ == nullptr) return "out of memory";
    xmlCtxtResetLastError(context_);
    // No dictionary for the document, so that freeing it takes no lock.
    xmlDocPtr doc = xmlCtxtReadMemory(context_, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NODICT);
    std::string problem;
    if (doc == nullptr) {
      const xmlError* error = xmlCtxtGetLastError(context_);
      problem = "not well-formed XML";
      if (error != nullptr && error->message != nullptr) {
        std::string message = error->message;
        while (!message.empty() && message.back() == '\n') message.pop_back();
        problem += " (line " + std::to_string(error->line) + ": " + message + ")";
      }
    }
    xmlFreeDoc(doc);
    return problem;
  }

 private:
  xmlParserCtxtPtr context_;
};

}  // namespace

std::string xml_problem(const std::string& text) {
  thread_local xml_checker checker;
  return checker.problem(text);
}

void prepare_xml_threads() { xmlInitParser(); }

std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string_view::npos) end = dirs.size();
    std::string dir(dirs.substr(start, end - start));
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (is_executable_file(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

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

std::string room_problem(const home_paths& paths, std::size_t bytes, unsigned long long files,
                         unsigned long long held, std::size_t held_invoices) {
  const std::string& directory = paths.invoice;
  result<disk_room> room = room_on_disk(directory);
  if (!room.ok()) return room.error();
  // The line may need a block of its own, and the new counter file one more.
  unsigned long long needed = bytes + 2 * room.value().block + files;
  unsigned long long free_bytes = room.value().available_bytes;
  if (free_bytes < needed + held) {
    std::string held_text;
    if (held_invoices != 0) {
      held_text = ", beside " + std::to_string((held + 1023) / 1024) + " KiB for " + std::to_string(held_invoices) +
                  " other invoice" + (held_invoices == 1 ? "" : "s") + " not yet rendered";
    }
    return file_error(directory, ENOSPC) + " (" + std::to_string(free_bytes / 1024) +
           " KiB free; an invoice and its files need " + std::to_string((needed + 1023) / 1024) + " KiB" + held_text +
           ")";
  }
  return "";
}

}  // namespace qalo::invoice_tool
