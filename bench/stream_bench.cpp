// Writing and reading back one typical record: the record's own text form
// (Base58 strings) against a tab-separated line with hex strings.
#include "hex_tsv.h"
#include "sample_record.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

using qalo::bz::invoice;

bool text_form(std::stringstream& ss, const invoice& in, invoice& out) {
  in.to_stream(ss);
  return out.from_stream(ss).empty();
}

bool hex_tsv(std::stringstream& ss, const invoice& in, invoice& out) {
  qalo::bench::hex_tsv::write(ss, in);
  return qalo::bench::hex_tsv::read(ss, out);
}

bool same_fields(const invoice& a, const invoice& b) {
  return a.id == b.id && a.issue_date == b.issue_date && a.due_date == b.due_date && a.client_ref == b.client_ref &&
         a.concept == b.concept && a.subtotal == b.subtotal && a.total_vat == b.total_vat && a.closed == b.closed;
}

using round_trip = bool (*)(std::stringstream&, const invoice&, invoice&);

// One stream serves every iteration, emptied in between, so both sides pay
// only for writing and reading the record.
void run(benchmark::State& state, round_trip trip) {
  const invoice in = qalo::bench::sample_record();
  invoice out;
  std::stringstream ss;
  if (!trip(ss, in, out) || !same_fields(in, out)) {
    state.SkipWithError("the record does not come back");
    return;
  }
  for (auto _ : state) {
    ss.str(std::string());
    ss.clear();
    const bool ok = trip(ss, in, out);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(run, text_form, text_form)->Name("stream/text_form");
BENCHMARK_CAPTURE(run, hex_tsv, hex_tsv)->Name("stream/hex_tsv");

}  // namespace

BENCHMARK_MAIN();
