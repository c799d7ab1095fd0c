#pragma once
#include "common/export.h"
#include "qalo/wallet/trader/business.h"

// The plug-in's entry points, looked up by name in the loaded file.
extern "C" {

// Makes a new fan2fan business for the number 11, the only one accepted;
// any other number gives null and allocates nothing. The caller owns the
// business and releases it with qalowallet_business_destroy.
QALO_PLUGIN_API qalo::wallet::trader::business_t* qalowallet_business_create(int number);

// Destroys a business that qalowallet_business_create of this plug-in
// returned. Null is ignored.
QALO_PLUGIN_API void qalowallet_business_destroy(qalo::wallet::trader::business_t* business);
}
