/*
 * Renders an invoice's files in a temporary directory inside the outbox, checks them there and
 * only then moves them to their final names. A render_stage owns that directory and the template
 * in it: ready() makes or reuses them, and end() removes them. render_in() renders the pages,
 * joins them into a PDF when there are several, adds the e-invoice and moves the files, leaving at
 * the first failure. Two maps from extension to path, staged and final, carry the files through
 * these steps. Live stages are also listed for the whole process, so that end_all() can clear
 * them.
 */
#include "qalo-invoice/issue/render_stage.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "einvoice/pdf_attachment.h"
#include "qalo-invoice/home/home_check.h"
#include "qalo-invoice/home/library_statics.h"
#include "qalo-invoice/io/files.h"
#include "qalo-invoice/io/xml_check.h"
#include "qalo-invoice/issue/page_pdf.h"

namespace qalo::invoice_tool {
namespace {

using qalo::bz::invoice;

// The search goes on after the inserted text, so a `to` that contains `from` does not loop: "a" to
// "aa" turns "a" into "aa" and stops. `from` must not be empty, since an empty text is found at
// every position.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// A staged file's content, checked; "" or why it is not what goes out.
std::string check_staged(const std::string& path, const std::string& shown, const std::string& extension,
                         const einvoice_texts& einvoice, bool attached) {
  result<std::string> read = read_whole_file(path);
  // The error must begin with the staged path: cutting path.size() characters leaves ": REASON",
  // which then follows the final name.
  if (!read.ok()) return shown + read.error().substr(path.size());
  const std::string& content = read.value();
  if (extension == ".pdf") {
    if (!einvoice::is_whole_pdf(content)) return shown + ": the PDF is cut short (it does not end in %%EOF)";
    // The PDF is checked before the e-invoice is attached as well as after; the first time there
    // is no attachment to read.
    if (!attached) return "";
    einvoice::attachment found = einvoice::read_attachment(path, einvoice::attachment_name);
    // The 2 also skips the ": " after the path, as this message has a colon of its own.
    if (!found.error.empty()) return shown + ": its e-invoice cannot be read back: " + found.error.substr(path.size() + 2);
    if (found.content != einvoice.cii) {
      return shown + ": its e-invoice " + einvoice::attachment_name + " does not read back as written";
    }
    return "";
  }
  // An e-invoice must match its text exactly, and then goes through the same XML check as the SVG
  // pages.
  if (extension == ".xml" && content != einvoice.xml) return shown + ": does not read back as written";
  if (std::string problem = xml_problem(content); !problem.empty()) return shown + ": " + problem;
  return "";
}

// Every render_stage of this process, for end_all(); never destroyed, as
// stages may outlive static destruction's order.
std::vector<render_stage*>& live_stages() {
  static auto* stages = new std::vector<render_stage*>;
  return *stages;
}

}  // namespace

// The list holds plain pointers, so the constructor and destructor must stay paired: end_all()
// would follow a pointer to a destroyed stage left in it.
render_stage::render_stage() { live_stages().push_back(this); }

render_stage::~render_stage() {
  end();
  std::vector<render_stage*>& stages = live_stages();
  stages.erase(std::remove(stages.begin(), stages.end(), this), stages.end());
}

// end() does not touch the list, so the loop stays valid. The stages remain listed and usable, and
// their next ready() makes a new directory.
void render_stage::end_all() {
  for (render_stage* stage : live_stages()) stage->end();
}

// May be called repeatedly, as an empty path_ means there is nothing to remove. After a fork the
// child holds a copy of path_, and the owner test keeps it from deleting the directory its parent
// still uses.
void render_stage::end() {
  if (!path_.empty() && owner_ == ::getpid()) {
    // What a failure leaves, check --repair removes.
    static_cast<void>(remove_tree(path_));
  }
  // Cleared even when nothing was removed. owner_ and outbox_ keep their old values, which ready()
  // does not look at while path_ is empty.
  path_.clear();
  has_template_ = false;
  template_.clear();
}

std::string render_stage::ready(const std::string& outbox, const std::string& template_svg) {
  if (!path_.empty() && (owner_ != ::getpid() || outbox_ != outbox)) {
    if (owner_ != ::getpid()) path_.clear();  // the parent's, left to it
    // Also forgets the template. Otherwise the comparison below could find it unchanged and return
    // with no template.svg in the new directory.
    end();
  }
  if (path_.empty()) {
    if (std::string failure = make_directories(outbox); !failure.empty()) return failure;
    // Made inside the outbox so that staged and final files share a file system, and a rename can
    // put them in place.
    result<std::string> made =
        make_temporary_directory(outbox + "/" + std::string(temporary_prefix) + "render-XXXXXX");
    if (!made.ok()) return made.error();
    // These are set before the next step because end() needs both owner_ and path_ to remove the
    // directory if that step fails.
    owner_ = ::getpid();
    outbox_ = outbox;
    path_ = std::move(made).value();
    // The stage is laid out like a home, with template.svg and an outbox directory, because the
    // library is pointed at it while rendering. Mode 0700 gives access to the owner alone.
    if (std::string failure = make_new_directory(path_ + "/outbox", 0700); !failure.empty()) {
      end();
      return failure;
    }
  }
  // Compares the whole text, so a run of invoices with one template writes it once.
  if (has_template_ && template_ == template_svg) return "";
  const std::string staged_template = path_ + "/template.svg";
  if (std::string failure = write_new_file(staged_template, template_svg, true); !failure.empty()) {
    end();
    return failure;
  }
  has_template_ = true;
  template_ = template_svg;
  return "";
}

std::string page_extension(std::size_t page, const std::string& extension) {
  return page_file_extension(page, extension);
}

invoice_outcome render_staged(const invoice& record, const std::vector<std::pair<std::string, std::string>>& tokens,
                             const std::string& template_svg, const einvoice_texts& einvoice, const home_paths& paths,
                             render_mode mode) {
  return render_staged(record, std::vector<page_tokens>{tokens}, template_svg, einvoice, paths, mode);
}

invoice_outcome render_staged(const invoice& record, const std::vector<page_tokens>& pages,
                             const std::string& template_svg, const einvoice_texts& einvoice, const home_paths& paths,
                             render_mode mode) {
  // Lives for this call only: by the time its destructor removes the directory, the finished files
  // have been moved out.
  render_stage stage;
  return render_staged(record, pages, template_svg, einvoice, paths, mode, stage);
}

namespace {

// extension -> the path of its file, staged or final.
using paths_by_extension = std::map<std::string, std::string>;

// The PDF of the staged pages 1 to `count`, made and checked; "" or why not.
std::string staged_pdf(std::size_t count, paths_by_extension& staged_path, paths_by_extension& final_path,
                       const einvoice_texts& einvoice) {
  std::vector<std::string> svgs;
  // Counts the pages instead of walking the map, whose keys sort as text: .page-10.svg would come
  // before .page-2.svg and put the PDF's pages out of order.
  for (std::size_t page = 1; page <= count; ++page) svgs.push_back(staged_path[page_extension(page, ".svg")]);
  std::string failure = convert_pages(svgs, staged_path[".pdf"]);
  if (failure.empty()) failure = check_staged(staged_path[".pdf"], final_path[".pdf"], ".pdf", einvoice, false);
  return failure;
}

// The staged e-invoice written, and attached to the staged PDF when `pdf`,
// both checked; "" or why not, its staged paths named as `shown` names them.
std::string staged_einvoice(const einvoice_texts& einvoice, bool pdf, paths_by_extension& staged_path,
                            paths_by_extension& final_path, const std::function<std::string(std::string)>& shown) {
  // shown() leaves an empty text empty, so a success passed through it is still a success.
  std::string failure = shown(write_new_file(staged_path[".xml"], einvoice.xml));
  if (failure.empty() && pdf) {
    failure = shown(einvoice::attach_xml(staged_path[".pdf"], einvoice.cii, einvoice::pdf_date_now()));
  }
  for (const char* extension : {".xml", ".pdf"}) {
    // count() and not [], which would add an empty path for .pdf when only SVGs are made. The PDF
    // is checked again here because attaching has changed it.
    if (!failure.empty() || staged_path.count(extension) == 0) continue;
    failure = check_staged(staged_path[extension], final_path[extension], extension, einvoice, true);
  }
  return failure;
}

// Moves the staged files of `extensions` into place, in order; `outcome` is
// ok once all are, else it tells the first that failed (the e-invoice's as
// its error) and the rest stay staged.
void move_all_into_place(const std::vector<std::string>& extensions, paths_by_extension& staged_path,
                         paths_by_extension& final_path, invoice_outcome& outcome) {
  // As the PDF is last in the list, its final name appears only after the e-invoice and the pages
  // have theirs. Files moved before a failure stay where they are.
  for (const std::string& extension : extensions) {
    const std::string& from = staged_path[extension];
    const std::string& to = final_path[extension];
    if (std::string failure = move_into_place(from, to); !failure.empty()) {
      if (extension == ".xml") {
        outcome.einvoice_error = failure;
      } else {
        outcome.problems.push_back(failure);
      }
      return;
    }
  }
  outcome.ok = true;
}

// render_staged() in `stage`, which ready() has not yet prepared.
invoice_outcome render_in(const invoice& record, const std::vector<page_tokens>& pages,
                          const std::string& template_svg, const einvoice_texts& einvoice, const home_paths& paths,
                          render_mode mode, render_stage& stage) {
  invoice_outcome outcome;
  const bool pdf = mode == render_mode::pdf;
  const std::string& outbox = paths.outbox;
  point_at(paths);
  outcome.path = record.outbox_path(pdf ? ".pdf" : ".svg");
  if (pages.empty()) {
    outcome.problems.push_back(outcome.path + ": an invoice has at least one page");
    return outcome;
  }
  // In the order they are renamed into place: the PDF last.
  std::vector<std::string> extensions;
  // Three pages with a PDF and an e-invoice give .xml, .svg, .page-2.svg, .page-3.svg, .pdf.
  if (einvoice.wanted) extensions.push_back(".xml");
  for (std::size_t page = 1; page <= pages.size(); ++page) extensions.push_back(page_extension(page, ".svg"));
  if (pdf) extensions.push_back(".pdf");
  paths_by_extension final_path, staged_path;
  // outbox_path() answers from the library's current home directory, here the real one. The same
  // call further down, made while the library points at the stage, gives the staged paths, so the
  // two must not trade places.
  for (const std::string& extension : extensions) final_path[extension] = record.outbox_path(extension);

  if (std::string failure = stage.ready(outbox, template_svg); !failure.empty()) {
    outcome.problems.push_back(failure);
    return outcome;
  }
  // What the library and the checks say names the final files.
  auto shown = [&stage, &outbox](std::string text) {
    replace_all(text, stage.path() + "/outbox", outbox);
    return text;
  };
  bool rendered = true;
  {
    // Directs the library into the stage for as long as `at` lives. The inner block limits that to
    // the rendering, and the return inside it ends it too.
    homedir_pointed at(stage.path());
    for (const std::string& extension : extensions) staged_path[extension] = record.outbox_path(extension);
    // With one page the library makes the PDF itself. With more it makes only the SVGs, and
    // staged_pdf() joins them afterwards.
    if (pages.size() == 1) {
      rendered = pdf ? record.generate_pdf(pages[0], outcome.library_lines)
                     : record.generate_svg(pages[0], outcome.library_lines);
    } else {
      // The library writes every page under the first page's name: the
      // later pages are made first and moved aside to their own names.
      for (std::size_t page = pages.size(); page >= 1 && rendered; --page) {
        // With three pages, page 3 is written as .svg and moved to .page-3.svg, then page 2
        // likewise, and page 1 is written last and keeps .svg. Going upwards, page 2 would be
        // written over page 1.
        rendered = record.generate_svg(pages[page - 1], outcome.library_lines);
        const std::string extension = page_extension(page, ".svg");
        if (!rendered || page == 1) continue;
        if (std::string failure = move_into_place(staged_path[".svg"], staged_path[extension]); !failure.empty()) {
          outcome.problems.push_back(shown(failure));
          return outcome;
        }
      }
    }
  }
  // Done before the test below, so that the lines of a failed rendering name the final files too;
  // they are all that tells of such a failure.
  outcome.library_lines = shown(outcome.library_lines);
  if (!rendered) return outcome;
  for (const std::string& extension : extensions) {
    // Skips what does not exist yet: the e-invoice, and the PDF of several pages. A single page's
    // PDF is already there and is checked now.
    if (extension == ".xml" || (extension == ".pdf" && pages.size() > 1)) continue;
    std::string problem = check_staged(staged_path[extension], final_path[extension], extension, einvoice, false);
    if (!problem.empty()) {
      outcome.problems.push_back(problem);
      return outcome;
    }
  }
  if (pdf && pages.size() > 1) {
    std::string failure = staged_pdf(pages.size(), staged_path, final_path, einvoice);
    if (!failure.empty()) {
      outcome.problems.push_back(final_path[".pdf"] + ": " + shown(failure));
      return outcome;
    }
  }
  if (einvoice.wanted) {
    std::string failure = staged_einvoice(einvoice, pdf, staged_path, final_path, shown);
    if (!failure.empty()) {
      outcome.einvoice_error = failure;
      return outcome;
    }
  }
  // Until here nothing has been given a final name, so each return above leaves the outbox's
  // finished files as they were.
  move_all_into_place(extensions, staged_path, final_path, outcome);
  return outcome;
}

}  // namespace

invoice_outcome render_staged(const invoice& record, const std::vector<page_tokens>& pages,
                             const std::string& template_svg, const einvoice_texts& einvoice, const home_paths& paths,
                             render_mode mode, render_stage& stage) {
  // After a success the stage keeps its directory and template, so a next call with the same
  // outbox and template finds ready() with nothing to write.
  invoice_outcome outcome = render_in(record, pages, template_svg, einvoice, paths, mode, stage);
  // What a failure left in the stage goes with it.
  if (!outcome.ok) stage.end();
  return outcome;
}

}  // namespace qalo::invoice_tool
