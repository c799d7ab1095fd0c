# Reads the JSON files that the benchmark binaries wrote (with repetitions
# and aggregates) and prints the ratio table as Markdown. A benchmark's time
# is the median of its repetitions: wall-clock time for benchmarks that
# asked for it (their names end in "/real_time"), CPU time otherwise.
#
#   awk -f bench/ratios.awk build/bench/results/*.json

function unit_ns(u) {
  return u == "s" ? 1e9 : u == "ms" ? 1e6 : u == "us" ? 1e3 : 1
}

# One finished benchmark object: keep its median.
function flush() {
  if (agg == "median" && run != "") {
    key = run
    sub(/\/iterations:[0-9]+/, "", key)
    if (sub(/\/real_time$/, "", key)) t = real; else t = cpu
    time_ns[key] = t * unit_ns(tu)
    if (ips != "") rate[key] = ips
    if (rss != "") peak_rss[key] = rss
  }
  run = agg = real = cpu = tu = ips = rss = ""
}

function value(line) {
  sub(/^[^:]*: */, "", line)
  sub(/,$/, "", line)
  gsub(/"/, "", line)
  return line
}

/^ *\{ *$/ { flush() }
/"run_name":/ { run = value($0) }
/"aggregate_name":/ { agg = value($0) }
/"real_time":/ { real = value($0) }
/"cpu_time":/ { cpu = value($0) }
/"time_unit":/ { tu = value($0) }
/"items_per_second":/ { ips = value($0) }
/"peak_rss_kib":/ { rss = value($0) }
/"num_cpus":/ { cpus = value($0) }

function have(label, k) {
  if (k in time_ns) return 1
  printf("| %s | missing: %s | | |\n", label, k)
  missing = 1
  return 0
}

# A row: time of `num` over time of `den`, and the target it must meet.
function row(label, num, den, op, limit,    r, ok, target) {
  if (!have(label, num) || !have(label, den)) return
  r = time_ns[num] / time_ns[den]
  if (op == ">=") { ok = r >= limit; target = ">= " limit }
  else if (op == ">") { ok = r > limit; target = "> " limit }
  else if (op == "<=") { ok = r <= limit; target = "<= " limit }
  else if (op == "within") { ok = r >= 1 - limit && r <= 1 + limit; target = (1 - limit) " .. " (1 + limit) }
  else { ok = -1; target = "(none)" }
  printf("| %s | %.3g | %s | %s |\n", label, r, target, ok < 0 ? "" : ok ? "met" : "NOT met")
  if (ok == 0) failed = 1
}

# A row of rates: records per second of `a` over those of `b`, with the
# target it must meet (op ">=" or "" for none).
function rates(label, a, b, op, limit,    r, ok, target) {
  if (!(a in rate) || !(b in rate)) { printf("| %s | missing | | |\n", label); missing = 1; return }
  r = rate[a] / rate[b]
  if (op == ">=") { ok = r >= limit; target = ">= " limit } else { ok = -1; target = "(none)" }
  printf("| %s | %.3g | %s | %s%s%.0f vs %.0f records/s |\n", label, r, target,
         ok < 0 ? "" : ok ? "met" : "NOT met", ok < 0 ? "" : ", ", rate[a], rate[b])
  if (ok == 0) failed = 1
}

# A row of peak resident memory: that of `num` over that of `den`, with the
# target it must meet (op "<=").
function memory(label, num, den, op, limit,    r, ok) {
  if (!(num in peak_rss) || !(den in peak_rss)) { printf("| %s | missing | | |\n", label); missing = 1; return }
  r = peak_rss[num] / peak_rss[den]
  ok = r <= limit
  printf("| %s | %.3g | <= %s | %s, %.0f vs %.0f KiB |\n", label, r, limit, ok ? "met" : "NOT met",
         peak_rss[num], peak_rss[den])
  if (!ok) failed = 1
}

END {
  flush()
  print "| comparison | ratio | target | |"
  print "|---|---|---|---|"
  split("8 32 256 4096", sizes, " ")
  for (i = 1; i <= 4; ++i) {
    s = sizes[i]
    row("Base58 encode, " s " B: byte-wise loop time / codec time", "b58_encode/bytewise/" s, "b58_encode/ours/" s,
        s == 256 || s == 32 ? ">=" : "", s == 256 ? 40 : 12)
    row("Base58 decode, " s " B: byte-wise loop time / codec time", "b58_decode/bytewise/" s, "b58_decode/ours/" s,
        s == 256 || s == 32 ? ">=" : "", s == 256 ? 40 : 6)
  }
  row("replace, 1 MiB, 10,000 tokens: find + replace loop / replace_token", "replace/find_replace/1", "replace/ours/1", ">", 10)
  split("1 16 64", mibs, " ")
  for (i = 1; i <= 3; ++i) {
    s = mibs[i]
    row("replace_token / memcpy of the same text, " s " MiB", "replace/ours/" s, "replace/memcpy/" s,
        s == 1 ? "<=" : "", 8)
  }
  row("replace_token: 4 MiB time / 1 MiB time", "replace/ours/4", "replace/ours/1", "", 0)
  row("replace_token: 16 MiB time / 1 MiB time", "replace/ours/16", "replace/ours/1", "", 0)
  row("replace_token: 16 MiB time / 4 MiB time", "replace/ours/16", "replace/ours/4", "", 0)
  row("copying the same text: 16 MiB time / 1 MiB time", "replace/copy/16", "replace/copy/1", "", 0)
  row("generate_svg / copying the template to the outbox, overwriting", "svg/generate_svg", "svg/copy_template", "<=", 2)
  row("generate_svg / copying the template, each into a new file", "svg/generate_svg_new_file",
      "svg/copy_template_new_file", "<=", 1.5)
  rates("text form / hex TSV line, records per second (write + read)", "stream/text_form", "stream/hex_tsv", ">=", 0.6)
  row("generate_pdf / spawning the converter directly", "pdf/generate_pdf", "pdf/direct_spawn", "<=", 1.05)
  row("generate_pdf holding 2 GiB / holding none", "pdf/generate_pdf_2GiB", "pdf/generate_pdf", "within", 0.10)
  row("invoice of 120 lines (5 pages, PDF with e-invoice) / of one line", "pages/120_lines", "pages/one_line",
      "<=", 2.5)
  # As many at once as there are cores must be at least half as many times
  # faster.
  row("batch of 200 PDF invoices: -j 1 time / -j " cpus " time (" cpus " cores)", "batch/one_at_a_time",
      "batch/all_cores", ">=", cpus / 2)
  row("check of 20,000 invoices with PDFs and e-invoices: -j 1 time / -j " cpus " time (" cpus " cores)", "check/one_thread",
      "check/all_cores", ">=", 6)
  # Numbering in blocks: the workers wait no more on the disk.
  row("batch of 10,000 SVG invoices: -j 1 time / -j " cpus " time (" cpus " cores)", "batch/svg_10000_one_at_a_time",
      "batch/svg_10000_all_cores", ">=", cpus / 2)
  memory("batch of SVG invoices, peak memory of the tool: 100,000 lines / 1,000 lines", "batch/svg_memory/100000",
         "batch/svg_memory/1000", "<=", 2)
  exit (failed || missing) ? 1 : 0
}
