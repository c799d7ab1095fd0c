// decode_string on arbitrary words. A word of alphabet characters only is a
// canonical form (each leading '1' is one zero byte, the rest a number with
// no leading zero digit), so encoding what it decodes to must give the word
// back; any other word decodes to "". Where both of the codec's forms are
// built, they must decode alike.
#include "b58_alphabet.h"
#include "b58_forms.h"
#include "qalo/gov/crypto/b58.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace b58 = qalo::gov::crypto::b58;
  const std::string word(reinterpret_cast<const char*>(data), size);
  const std::string bytes = b58::decode_string(word);
  if (qalo::fuzz::is_b58_word(word)) {
    if (b58::encode(bytes) != word) std::abort();
  } else if (!bytes.empty()) {
    std::abort();
  }
#ifdef __SIZEOF_INT128__
  if (b58::detail::decode32(word) != b58::detail::decode64(word)) std::abort();
#endif
  return 0;
}
