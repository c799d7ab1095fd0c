// encode -> decode_string on arbitrary bytes: the bytes come back, and the
// form is empty exactly for the empty text and holds alphabet characters only
// (so it stays one blank-delimited word in the text form). Where both of the
// codec's forms are built, they must give the same form.
#include "b58_alphabet.h"
#include "b58_forms.h"
#include "qalo/gov/crypto/b58.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace b58 = qalo::gov::crypto::b58;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string form = b58::encode(bytes);
  if (form.empty() != bytes.empty()) std::abort();
  if (!qalo::fuzz::is_b58_word(form)) std::abort();
  if (b58::decode_string(form) != bytes) std::abort();
#ifdef __SIZEOF_INT128__
  if (b58::detail::encode32(bytes) != b58::detail::encode64(bytes)) std::abort();
#endif
  return 0;
}
