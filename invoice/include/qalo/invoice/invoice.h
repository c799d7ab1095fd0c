#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

// The library exports this class and nothing else.
#define QALO_INVOICE_API __attribute__((visibility("default")))

namespace qalo::bz {

// One invoice record. Callers fill the public fields, close() it to give it
// the next number from the invoice home's counter, and render it to an SVG
// and a PDF in the home's outbox. Records are plain values; the statics are
// process-wide and unguarded, so init(), close() and the renderers must be
// called from one thread at a time.
//
// Failures are values: close() and from_stream() return an empty string on
// success and the reason otherwise; init() and the renderers return false and
// write one flushed line per problem on standard error. Nothing is written to
// standard output.
class QALO_INVOICE_API invoice {
 public:
  // The invoice home: the directory given to init() followed by "/invoice".
  // Empty until init() runs; while it is empty nothing touches the disk.
  static std::string homedir;
  // Invoice numbers are the counter plus base_id.
  static constexpr std::uint64_t base_id = 16670;
  // The counter: how many numbers this invoice home has given out.
  static std::uint64_t prev_id;

  // Sets homedir to `home_path` + "/invoice" and loads prev_id from its
  // "lastiid" file: the decimal number that starts the file after white
  // space ("12\n" and "12abc" both read as 12). Returns false, with two
  // lines on standard error, when the counter cannot be read or its text does
  // not begin with a decimal digit after white space ("-1", "+3", "", a
  // number too large), and prev_id keeps its value; homedir is set either
  // way.
  static bool init(const std::string& home_path);

  invoice();

  // Text form: id, the four texts in Base58, subtotal, total_vat and closed,
  // each followed by one blank, in the stream's own formatting.
  void to_stream(std::ostream& os) const;
  // Reads one text form; "" on success, "unable to parse" otherwise (the
  // record is then unusable), also when one of the four words holds a byte
  // outside the Base58 alphabet.
  std::string from_stream(std::istream& is);
  // Writes nothing.
  void dump(std::ostream& os) const;

  // Validates the record and gives it the next number; "" on success, else
  // the reason (one line per failed check). An amount that is zero, NaN or
  // infinite is invalid. When the counter or the invoice number would pass
  // 18446744073709551615 the reason is "no invoice number left: the counter
  // is at its maximum\n". The counter file is replaced atomically; if it
  // cannot be, nothing changes and the reason is "HOMEDIR/lastiid cannot be
  // written: CAUSE\n", CAUSE being the system's text for the error.
  std::string close();

  // Closes several records at once with one counter write: every record is
  // checked as close() checks it, and on any refusal nothing changes and the
  // reason is returned, each of close()'s lines prefixed with "record K: ",
  // K counting the records from 1 (so "record 2: invalid subtotal\n"); no
  // prefix for what concerns them all: the home not set, the counter's
  // maximum passed by the last of them, or the counter file not written.
  // Otherwise the counter becomes prev_id + records.size(), replaced as
  // close() replaces it (once), and the records are numbered in order
  // exactly as close() would number them one after another (id, total,
  // closed). No records: "" and nothing written. The same record twice is
  // refused as already closed.
  static std::string close_all(const std::vector<invoice*>& records);

  // Replaces every occurrence of `token` in `text` by `value`, left to
  // right, in one pass; inserted values are not searched again. An empty
  // token leaves the text unchanged.
  void replace_token(std::string& text, const std::string& token, const std::string& value) const;

  // Fills homedir's template.svg with this record and writes it into the
  // outbox. Text values are escaped for XML; all tokens are replaced in one
  // pass, so a value holding a token's text comes out literally. A new file
  // is written unnamed and linked in when complete; one that replaces a
  // file, or where the file system has no unnamed files, is written under
  // its final name + ".XXXXXX" (six random characters) and then renamed. A
  // killed process never leaves a cut-short file under the final name; on
  // failure no temporary file is left. It is not flushed
  // to disk: after a power loss the caller renders it again.
  bool generate_svg() const;
  // generate_svg(), then the PDF beside it by the external converter; true
  // only when both the SVG was written and the converter succeeded. The
  // converter writes to a temporary name as generate_svg() does, renamed
  // onto the PDF's name only when the converter succeeded.
  bool generate_pdf() const;

  // Path of this record's file in the outbox with the given extension
  // (".svg", ".pdf"): homedir + "/outbox/invoice_" + file_tag + "_" + number
  // + "_" + due_date + extension. The number is id for a closed record and
  // 18446744073709551615 otherwise. A '/' or NUL byte in file_tag or
  // due_date is written as '-', so the file always lands in the outbox.
  std::string outbox_path(const std::string& extension) const;

  // ---- Diagnostics as values, extra template tokens -------------------
  //
  // The forms below do what the members of the same name above do, but write
  // nothing on standard error: each diagnostic line, ended by "\n", is
  // appended to `diagnostics`, and where the system gave a cause it follows
  // the line's usual text after ": " (for instance
  // "error writing file PATH: File name too long"). The members above are
  // these forms printing the lines without the causes, one flushed line at a
  // time.

  // init(home_path), its lines appended to `diagnostics`.
  static bool init(const std::string& home_path, std::string& diagnostics);
  // generate_svg(), its lines appended to `diagnostics`.
  bool generate_svg(std::string& diagnostics) const;
  // generate_pdf(), its lines appended to `diagnostics`.
  bool generate_pdf(std::string& diagnostics) const;

  // generate_svg(diagnostics), and every occurrence of an extra token in the
  // template is replaced by its value, escaped for XML like the record's
  // texts. All tokens are replaced in one left-to-right pass, so text
  // inserted for one token is never searched for another. Where tokens
  // overlap, the one starting first wins, then the longer, then the record's
  // own before the extra ones, then the earlier in `extra_tokens`. An empty
  // token is ignored.
  bool generate_svg(const std::vector<std::pair<std::string, std::string>>& extra_tokens, std::string& diagnostics) const;
  // generate_pdf(diagnostics), with the SVG filled as the form above fills it.
  bool generate_pdf(const std::vector<std::pair<std::string, std::string>>& extra_tokens, std::string& diagnostics) const;

  // The SVG that generate_svg(extra_tokens, diagnostics) writes, filled from
  // `template_text` instead of homedir's template.svg and returned instead
  // of written: it touches no file and no static member, so that a caller
  // may compare a page in the outbox with what it should hold, from any
  // thread.
  std::string fill_template(const std::string& template_text,
                            const std::vector<std::pair<std::string, std::string>>& extra_tokens) const;

  // ----------------------------------------------------------------------

  std::string issue_date;
  std::string due_date;
  std::string client_ref;
  std::string cli_addr1;
  std::string cli_addr2;
  std::string cli_addr3;
  // What is invoiced. `concept` is a keyword in C++20, so there the same
  // member, at the same place, is spelled `concept_`; the checks below the
  // class keep the layout identical for either spelling.
#if defined(__cpp_concepts)
  std::string concept_;
#else
  std::string concept;
#endif
  double subtotal;
  double total_vat;
  std::string file_tag;
  std::uint64_t id;
  double total;
  bool closed;
};

#if defined(__cpp_concepts)
#define QALO_INVOICE_CONCEPT_MEMBER concept_
#else
#define QALO_INVOICE_CONCEPT_MEMBER concept
#endif
static_assert(offsetof(invoice, QALO_INVOICE_CONCEPT_MEMBER) == offsetof(invoice, cli_addr3) + sizeof(std::string),
              "the concept member follows cli_addr3 in either spelling");
static_assert(offsetof(invoice, subtotal) == offsetof(invoice, QALO_INVOICE_CONCEPT_MEMBER) + sizeof(std::string),
              "the concept member precedes subtotal in either spelling");
#undef QALO_INVOICE_CONCEPT_MEMBER

}  // namespace qalo::bz
