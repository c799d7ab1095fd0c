/*
 * Keeps each text, even when the preset answer is an error.
 */
#include "qalo/wallet/wallet/local_api.h"

namespace qalo::wallet::wallet {

const char* local_api::push_OK(const std::string& text) const {
  ok_texts.push_back(text);
  return answer;
}

}  // namespace qalo::wallet::wallet
