// Rendering an invoice of 120 lines (five pages, one PDF with its e-invoice
// attached) against an invoice of one line, both through render_staged()
// with the tool's template, in a fresh invoice home.
#include <benchmark/benchmark.h>

#include <string>

#include "einvoice/sample_documents.h"
#include "einvoice/writers.h"
#include "qalo-invoice/issue/render_stage.h"
#include "qalo-invoice/page/line_pages.h"
#include "qalo-invoice/page/sample_views.h"
#include "qalo-invoice/page/tool_template.h"
#include "qalo/test_support/temp_dir.h"

namespace {

using namespace qalo::invoice_tool;

// A conversion takes a tenth of a second or more; few runs per repetition.
constexpr benchmark::IterationCount kRuns = 4;

void render_lines(benchmark::State& state, std::size_t lines) {
  qalo::test_support::temp_dir dir;
  const home_paths paths(dir.path());
  const qalo::bz::invoice record = samples::sample_invoice();
  const std::string template_svg(tool_template());
  result<std::string> cii = einvoice::to_cii(einvoice::testing::plain_document());
  result<std::vector<tool_tokens>> pages = make_invoice_pages(
      samples::sample_seller(), record, samples::sample_amounts(), samples::many_lines(lines), template_svg);
  if (!cii.ok() || !pages.ok()) {
    state.SkipWithError("cannot make the invoice's pages or its e-invoice");
    return;
  }
  einvoice_texts einvoice{true, cii.value(), cii.value()};
  for (auto _ : state) {
    invoice_outcome out = render_staged(record, pages.value(), template_svg, einvoice, paths, render_mode::pdf);
    if (!out.ok) {
      state.SkipWithError("the rendering failed");
      return;
    }
  }
  state.counters["pages"] = static_cast<double>(pages.value().size());
}

BENCHMARK_CAPTURE(render_lines, one, 1)->Name("pages/one_line")->Iterations(kRuns)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render_lines, many, 120)->Name("pages/120_lines")->Iterations(kRuns)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
