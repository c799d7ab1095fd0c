#pragma once

namespace qalo::wallet::trader {

class business_t;

// What the wallet looks up in a plug-in file, by these names: the business
// maker, called with the number 11, and its matching destroyer.
using business_create_t = business_t* (*)(int);
using business_destroy_t = void (*)(business_t*);
inline constexpr const char* business_create_name = "qalowallet_business_create";
inline constexpr const char* business_destroy_name = "qalowallet_business_destroy";

}  // namespace qalo::wallet::trader
