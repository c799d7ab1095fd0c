#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "invoice/invoice.h"
#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/home/render_mode.h"

namespace qalo::invoice_tool {

// What became of one invoice: the one outcome of numbering it
// (issuer::number()) and of rendering it (render_staged() and its callers).
struct invoice_outcome {
  bool ok = false;                    // numbered and in the ledger (number()), and every file written (render)
  std::uint64_t number = 0;           // set once numbered
  std::string path;                   // the PDF (or, svg_only, the SVG) once numbered
  std::string einvoice_error;         // why the e-invoice was not made, "" when it was or is not wanted
  std::string library_lines;          // the library's diagnostics, each ending in "\n"
  std::vector<std::string> problems;  // the tool's lines, without line ends
  unsigned long long room = 0;        // once numbered: the room on disk its files were given (files_room())
};

// The room on disk kept for invoices numbered and not yet rendered (their
// outcomes' room), which numbering more must leave them (room_problem()).
struct room_held {
  unsigned long long bytes = 0;
  std::size_t invoices = 0;
};

// An invoice's e-invoice as render_staged() writes it (see einvoice_of()).
struct einvoice_texts {
  bool wanted = false;  // the invoice has one
  std::string xml;      // the XML of its syntax, written beside the PDF
  std::string cii;      // the CII, attached to the PDF
};

// A staging directory that render_staged() reuses for one invoice after
// another, so that an invoice costs no directory made or removed in the
// outbox, which every render worker shares:
// HOME/invoice/outbox/.qalo-tmp-render-XXXXXX, an invoice home for the
// library (its own template.svg and outbox/), made at its first use and its
// template.svg written again only when the template to render with changes.
// A rendering that succeeds leaves its outbox/ empty (every file renamed
// out); one that fails removes the whole stage, and the next use makes a new
// one, so that nothing a failure left is seen by the next invoice. The
// stage is the process's that made it: a process forked from that one makes
// its own at its first use and leaves its parent's alone. It is removed
// when the object goes, or by end_all() in a process that ends without
// running destructors (a render worker); a kill leaves it for `check
// --repair`. Not copied, not moved: end_all() knows every object.
class render_stage {
 public:
  render_stage();
  ~render_stage();
  render_stage(const render_stage&) = delete;
  render_stage& operator=(const render_stage&) = delete;

  // Makes the stage in `outbox` when this process has none there (making
  // the outbox too), and writes its template.svg when it does not hold
  // `template_svg`; "" or why it cannot be (the stage is removed then).
  std::string ready(const std::string& outbox, const std::string& template_svg);
  // The stage's directory; "" before ready() and after end().
  const std::string& path() const { return path_; }
  // Removes the stage, when this process made it; the next ready() makes a
  // new one.
  void end();

  // end() of every render_stage of this process.
  static void end_all();

 private:
  pid_t owner_ = 0;           // the process that made path_
  std::string outbox_;        // where path_ is
  std::string path_;
  bool has_template_ = false;  // template.svg holds template_
  std::string template_;
};

// Renders the numbered `record` so that its files under their final names
// are only ever whole and complete. Everything is made inside a staging
// directory HOME/invoice/outbox/.qalo-tmp-render-XXXXXX, which is an invoice
// home for the library while it renders (its own template.svg holding
// `template_svg`, its own outbox): the SVG filled with `tokens`, with
// render_mode::pdf the PDF, and with an e-invoice its XML and, in the PDF,
// its CII. Then each file is read back and checked: the SVG and the XML
// well-formed, the PDF whole (ending in %%EOF) before and after the
// attachment, the attachment equal to the CII written. Only then are the
// files renamed into HOME/invoice/outbox, the XML and the SVG first and the
// PDF last, so that a PDF under its final name always carries its
// e-invoice; a file replaced keeps its permission bits. The staging
// directory is a render_stage of this call alone, removed whatever happens
// (a kill may leave it, for `check --repair` to remove).
//
// Any failure, a full disk above all, leaves the files under the final
// names as they were and gives its cause, naming the final file: a failure
// of the e-invoice's XML or attachment in einvoice_error, any other in
// problems (the library's own lines in library_lines). The renamed files
// are not flushed to disk, as the library does not flush what it renders:
// after a power loss `check` finds what was lost and `check --repair`
// renders it again from the ledger.
//
// invoice::homedir is HOME/invoice on return; it points at the staging
// directory only while the library renders (see library_statics.h).
invoice_outcome render_staged(const qalo::bz::invoice& record,
                             const std::vector<std::pair<std::string, std::string>>& tokens,
                             const std::string& template_svg, const einvoice_texts& einvoice, const home_paths& paths,
                             render_mode mode);

// The tokens of one page of an invoice.
using page_tokens = std::vector<std::pair<std::string, std::string>>;

// The file of page `page` (from 1) of an invoice beside its first page's:
// `extension` for page 1, ".page-N" + `extension` for page N, so that
// invoice_TAG_NUMBER_DUE.svg is followed by invoice_TAG_NUMBER_DUE.page-2.svg.
std::string page_extension(std::size_t page, const std::string& extension);

// render_staged() of an invoice of one or more pages, each the template
// filled with its tokens: the first page's SVG under the invoice's SVG name,
// each further page's under page_extension()'s name, and with
// render_mode::pdf one PDF of all the pages in order (for a single page the
// library's own, for several made by convert_pages() from the staged SVGs).
// Everything render_staged() promises holds for every file: staged, each SVG
// read back, the PDF checked and carrying the e-invoice, renamed with the
// PDF last. A failure of the converter is a problem naming the PDF, with
// what the converter said. An empty `pages` is a problem. The files of
// pages beyond those of this rendering (from an earlier one with more
// pages) are left as they are.
invoice_outcome render_staged(const qalo::bz::invoice& record, const std::vector<page_tokens>& pages,
                             const std::string& template_svg, const einvoice_texts& einvoice, const home_paths& paths,
                             render_mode mode);

// render_staged() of pages in `stage`, reused from the invoice it rendered
// last (see render_stage): the same files, checks and messages, and after
// a failure the stage is gone.
invoice_outcome render_staged(const qalo::bz::invoice& record, const std::vector<page_tokens>& pages,
                             const std::string& template_svg, const einvoice_texts& einvoice, const home_paths& paths,
                             render_mode mode, render_stage& stage);

}  // namespace qalo::invoice_tool
