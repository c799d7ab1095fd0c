# Writes OUTPUT, a C++ source that defines FUNCTION(), declared in the
# header HEADER, with the bytes of INPUT. Run at build time, and
# again whenever INPUT changes.
if(NOT DEFINED FUNCTION OR NOT DEFINED HEADER)
  message(FATAL_ERROR "embed_template.cmake: FUNCTION or HEADER is not given")
endif()
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
# Sixteen bytes per line, each as 0xNN.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUTPUT}.new" "// Generated from ${INPUT}; do not edit.
#include \"${HEADER}\"

namespace qalo::invoice_tool {
namespace {
// One byte more than the template, so the array is never empty.
const char bytes[] = {
  ${bytes}0x00};
}  // namespace

std::string_view ${FUNCTION}() { return std::string_view(bytes, ${size}); }

}  // namespace qalo::invoice_tool
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
