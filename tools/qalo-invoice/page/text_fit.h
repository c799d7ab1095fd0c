#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qalo-invoice/io/result.h"

namespace qalo::invoice_tool {

// Width of `text` (UTF-8) in thousandths of an em of the invoice template's
// font, never less than the renderer will draw it, in regular or bold:
// printable ASCII by the advance of each glyph of the bold face (the wider
// one), 'W' being the widest letter at 1103; any other character as wide as
// 'W', and a wide East Asian character as two columns of 0.6 em (1200; its
// glyphs are one em wide). Bytes that are not UTF-8 count as 'W' each.
long text_width(std::string_view text);

// A block of line slots in the template: `lines` lines of `width_tenths`
// tenths of a millimetre, written at `size_tenths` tenths of a millimetre,
// or smaller down to `floor_tenths` when the text does not fit otherwise.
// `name` says what the block is in a refusal ("seller details").
struct block_layout {
  std::string_view name;
  int width_tenths;
  std::size_t lines;
  int size_tenths;
  int floor_tenths;
};

// One text of a block, and the field it comes from, named in a refusal.
struct block_item {
  std::string field;
  std::string text;
};

// The block's lines (at most layout.lines, in item order, no empty line
// between items) and the text size they are written at.
struct block_fit {
  std::vector<std::string> lines;
  int size_tenths = 0;
};

// Packs the non-empty items into the block: each item starts a new line and
// is wrapped at blanks (a word longer than a line starts beside what
// the line holds and is broken between characters); the whole block is shrunk 0.1 mm at a time from its size to
// its floor until every line fits. When even the floor needs more lines than
// the block has, it fails naming the item needing the most lines:
// "<field>: too long to fit the <name> (<lines> lines of <width> mm)".
result<block_fit> fit_block(const std::vector<block_item>& items, const block_layout& layout);

// Lines of `text` no wider than `width` thousandths of an em (see
// text_width()), wrapped as fit_block() does. An empty text has no lines.
std::vector<std::string> wrap_text(std::string_view text, long width);

}  // namespace qalo::invoice_tool
