#include "qalo/gov/crypto/b58.h"

#include "b58_forms.h"

// The 64-bit form where the compiler has a 128-bit integer type; the 32-bit
// form elsewhere (the ARM build).

namespace qalo::gov::crypto::b58 {

std::string encode(const std::string& bytes) {
#ifdef __SIZEOF_INT128__
  return detail::encode64(bytes);
#else
  return detail::encode32(bytes);
#endif
}

std::string decode_string(const std::string& word) {
#ifdef __SIZEOF_INT128__
  return detail::decode64(word);
#else
  return detail::decode32(word);
#endif
}

}  // namespace qalo::gov::crypto::b58
