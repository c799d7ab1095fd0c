#pragma once

// Marks what the wallet library exports, so that code built with hidden
// symbols by default (the plug-ins) still links against it.
#define QALO_WALLET_API __attribute__((visibility("default")))
