/*
 * Makes foreign text fit to show on a terminal and writes the tool's messages to the error stream.
 * visible_text() walks its input, letting printable_length() decide at each position whether a
 * whole character is kept or one byte is spelled out. report() writes its line unchanged, so a
 * value from outside has to pass through quoted_value() before it is put into a message.
 */
#include "qalo-invoice/cli/messages.h"

#include "qalo-invoice/cli/exit_status.h"

namespace qalo::invoice_tool {
namespace {

// The length of the valid UTF-8 sequence of a printable character at the
// start of `text`, or 0 when its first byte is to be shown as \xNN.
std::size_t printable_length(std::string_view text) {
  // Bytes are compared as unsigned, since a plain char may be signed and 0xE9 would then be
  // negative and pass for ASCII. `text` must not be empty, because byte 0 is read at once.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
  // 0x80 to 0xC1 and 0xF5 upwards get length 0: continuation bytes, leads that could only start an
  // overlong form, and leads past U+10FFFF.
  std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4                                   ? 4
                                                                                        : 0;
  // Must come before the loop, which would otherwise read past the end of a sequence that is cut
  // off.
  if (length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates, code points past U+10FFFF and the C1
  // controls U+0080 to U+009F.
  if (lead == 0xE0 && byte(1) < 0xA0) return 0;
  if (lead == 0xED && byte(1) > 0x9F) return 0;
  if (lead == 0xF0 && byte(1) < 0x90) return 0;
  if (lead == 0xF4 && byte(1) > 0x8F) return 0;
  // U+009B is C2 9B and is refused, while U+00A0, C2 A0, is kept.
  if (lead == 0xC2 && byte(1) < 0xA0) return 0;
  return length;
}

}  // namespace

void append_shown_byte(std::string& out, unsigned char byte) {
  static const char hex[] = "0123456789abcdef";
  switch (byte) {
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    default:
      out += "\\x";
      // High half first: 0x1B gives "1", then "b".
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
  }
}

std::string visible_text(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = printable_length(text);
    if (length > 0) {
      shown.append(text.substr(0, length));
    } else {
      append_shown_byte(shown, static_cast<unsigned char>(text.front()));
    }
    // A refused lead costs one byte only, so the bytes after it are judged afresh: a final E2 82
    // is shown as \xe2 and then \x82.
    text.remove_prefix(length > 0 ? length : 1);
  }
  return shown;
}

std::string quoted_value(std::string_view value) { return "'" + visible_text(value) + "'"; }

void report(std::ostream& err, std::string_view line) { err << "qalo-invoice: " << line << '\n' << std::flush; }

void write_library_lines(std::ostream& err, std::string_view lines) {
  while (!lines.empty()) {
    std::size_t end = lines.find('\n');
    std::string_view line = lines.substr(0, end);
    // The last line may lack its line end; npos + 1 would wrap to 0, remove nothing and loop for
    // ever.
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    if (line.find_first_not_of(" \t\r") != std::string_view::npos) err << line << '\n';
  }
  err << std::flush;
}

int usage_error(std::ostream& err, std::string_view command, const std::vector<std::string>& problems) {
  for (const std::string& problem : problems) report(err, problem);
  err << "Try 'qalo-invoice " << command << (command.empty() ? "" : " ") << "--help'.\n" << std::flush;
  return exit_usage;
}

}  // namespace qalo::invoice_tool
