#pragma once

// Plug-ins are built with hidden symbols by default; this marks the few
// that the wallet looks up or links against.
#define QALO_PLUGIN_API __attribute__((visibility("default")))
