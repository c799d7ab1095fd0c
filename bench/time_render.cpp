/*
 * Times one const member function of the sample invoice, passed as a member pointer, once the
 * invoice home is set up and a first call has succeeded.
 */
#include "time_render.h"

#include "invoice_home.h"
#include "sample_record.h"

namespace qalo::bench {

void time_render(benchmark::State& state, bool (bz::invoice::*render)() const) {
  const invoice_home home(QALO_DEFAULT_TEMPLATE);
  const bz::invoice record = sample_record();
  if (!home.error().empty()) {
    state.SkipWithError(home.error().c_str());
    return;
  }
  if (!(record.*render)()) {
    state.SkipWithError("the first call failed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize((record.*render)());
}

}  // namespace qalo::bench
