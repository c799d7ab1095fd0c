#pragma once
#include <benchmark/benchmark.h>

#include "invoice/invoice.h"

namespace qalo::bench {

// Times `render` (generate_svg or generate_pdf) of the sample record in a
// fresh invoice home holding the default template; the benchmark fails
// instead when the first, untimed call does.
void time_render(benchmark::State& state, bool (bz::invoice::*render)() const);

}  // namespace qalo::bench
