#pragma once
#include <string>
#include <string_view>

#include "qalo-invoice/io/result.h"

// The check word that ends each ledger and payments line the tool writes,
// so that a line changed after it was written (a flipped bit, a careless
// edit) is told from one the tool wrote, though every word of it still
// reads. Both files' writers end their lines here, and both files' readers
// read each line here first.
namespace qalo::invoice_tool {

// The word is "%#" and the CRC-32 of the line's content (its bytes before
// the blank that precedes the word) in 8 lower-case hex digits, as the
// line's last word: "... tag=x %#0b5c2e41". No line without the word holds
// "%#": the records' words are Base58 and numbers, and a '%' in a tag or a
// reference only ever begins "%XX" of two hex digits, so an older line is
// never taken for one with the word, and a line with a word damaged in any
// one character still reads as damaged.
inline constexpr std::string_view check_word_mark = "%#";

// `content` (a line without its line end, holding no "%#"), a blank and its
// check word.
std::string with_check_word(std::string_view content);

// The content of `line` (without its line end): the line without its blank
// and check word, or the whole line when it holds no "%#", as older
// versions wrote. Fails as damage of the line when the word is not the
// line's last word of its form, "its check word is damaged: WORD (%# and 8
// lower-case hex digits, the line's last word)", or does not match what
// comes before it, "its check word does not match its content".
result<std::string> line_content(const std::string& line);

}  // namespace qalo::invoice_tool
