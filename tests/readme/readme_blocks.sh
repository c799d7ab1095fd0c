# The examples of the README and of the pages of docs/ as the tests read
# and run them; sourced by examples_test.sh and library_example_test.sh.
# Each file is read and run on its own, with the same rules.
#
# Every fenced block of the file opens with an info string. A ```sh block
# is a transcript: a line starting with "$ " is a command, a line after a
# command line that ends in "\" goes on with it, and the lines after the
# command, up to the next one, are what it writes on both streams, byte for
# byte (blank lines before the next command are not part of it). Each block
# runs in a fresh HOME, shown as /home/me, and a fresh working directory;
# "```sh continues" runs on in the shell and the home of the block before.
# "```sh norun", ```text and the blocks of other languages are not run.

# readme_blocks README SCOPE OUT: writes each ```sh block of SCOPE ("tool":
# every section but the library's; "library": that one), a directory
# OUT/NNN each, with "info" (README line, "fresh" or "continues") and per
# command K (three digits) the files line_K, cmd_K and exp_K, and the library section's
# ```cpp block as OUT/program.cpp. Returns 1, naming the README's lines,
# when a fence has no info string or a ```sh block is not a transcript.
readme_blocks() {
  mkdir -p "$3"
  awk -v scope="$2" -v out="$3" -v readme="$1" '
    function fail(line, why) { printf "%s:%d: %s\n", readme, line, why > "/dev/stderr"; bad = 1 }
    function wanted() { return (section == "Using the invoice library") == (scope == "library") }
    function end_output(   n) {
      if (k == 0) return
      n = split(expected, lines, "\n") - 1
      while (n > 0 && lines[n] == "") n--
      file = dir "/exp_" sprintf("%03d", k)
      printf "" > file
      for (i = 1; i <= n; i++) print lines[i] > file
      close(file)
      expected = ""
    }
    function end_command() {
      if (k == 0 || command == "") return
      file = dir "/cmd_" sprintf("%03d", k); printf "%s\n", command > file; close(file)
      command = ""
    }
    /^## / && !fenced { section = substr($0, 4) }
    !fenced && /^ *```/ {
      match($0, /^ */); indent = RLENGTH
      info = substr($0, indent + 4); sub(/[ \t]+$/, "", info)
      fenced = 1; opened = NR; run = 0; program = 0
      if (info == "") fail(NR, "a fence without an info string: ```sh to run it, ```sh norun or ```text not to")
      else if (info == "sh" || info == "sh continues") {
        if (wanted()) {
          run = 1; k = 0; command = ""; expected = ""; continued = 0; told = 0
          dir = sprintf("%s/%03d", out, ++blocks)
          system("mkdir -p \"" dir "\"")
          file = dir "/info"
          print NR, (info == "sh" ? "fresh" : "continues") > file; close(file)
        }
      } else if (info ~ /^sh / && info != "sh norun") fail(NR, "unknown ```" info " (```sh, ```sh continues or ```sh norun)")
      else if (info == "cpp" && scope == "library" && wanted()) { program = 1; printf "" > (out "/program.cpp") }
      next
    }
    fenced && /^ *``` *$/ {
      if (run) {
        end_command(); end_output()
        if (k == 0) fail(opened, "a ```sh block without a command (a line starting with \"$ \")")
      }
      if (program) close(out "/program.cpp")
      fenced = 0; next
    }
    fenced {
      line = $0
      for (i = 0; i < indent && substr(line, 1, 1) == " "; i++) line = substr(line, 2)
      if (program) print line > (out "/program.cpp")
      if (!run) next
      if (continued) {
        command = command "\n" line; continued = line ~ /\\$/
      } else if (substr(line, 1, 2) == "$ ") {
        end_command(); end_output()
        k++; command = substr(line, 3); continued = line ~ /\\$/
        file = dir "/line_" sprintf("%03d", k); print NR > file; close(file)
      } else if (k == 0) {
        if (line != "" && !told) fail(NR, "text before the first command of a ```sh block (commands start with \"$ \")")
        if (line != "") told = 1
      } else {
        end_command(); expected = expected line "\n"
      }
    }
    END {
      if (fenced) fail(opened, "a fence that is never closed")
      exit bad
    }' "$1"
}

# run_blocks README OUT TMP PREPARE: runs the blocks readme_blocks wrote to
# OUT, each chain of a fresh block and those that continue it in one bash
# with HOME TMP/N/home and the working directory TMP/N/work, after the
# command PREPARE WORKDIR has filled the latter. The environment is PATH,
# HOME, TMPDIR, LC_ALL=C.UTF-8, TERM=dumb and QALO_INVOICE_TODAY=2026-12-20,
# and nothing else. Compares each command's output, HOME written as
# /home/me, with the README's and prints each difference with the
# README's line and command; returns 1 when there is one.
run_blocks() {
  local readme=$1 out=$2 runs=$3 prepare=$4
  local chain=0 block status=0
  local -a chains=()
  for block in "$out"/[0-9][0-9][0-9]; do
    [[ -d $block ]] || continue
    if [[ $(cut -d' ' -f2 "$block/info") == fresh || $chain == 0 ]]; then
      chain=$((chain + 1))
      chains[chain]=""
    fi
    chains[chain]+="$block "
  done
  local n
  for ((n = 1; n <= chain; n++)); do
    local home=$runs/$n/home work=$runs/$n/work
    mkdir -p "$home" "$work" "$runs/$n/tmp"
    "$prepare" "$work" || return 1
    local driver=$runs/$n/driver.sh
    printf 'cd %q || exit 1\n' "$work" > "$driver"
    local cmd
    for block in ${chains[n]}; do
      for cmd in "$block"/cmd_*; do
        local k=${cmd##*_}
        printf '{ eval "$(cat %q)"; } > %q 2>&1 < /dev/null\n' "$cmd" "$block/got_$k" >> "$driver"
      done
    done
    # A command may fail as the README shows it failing: what it printed is
    # compared, not how the chain ended.
    env -i PATH="$PATH" HOME="$home" TMPDIR="$runs/$n/tmp" LC_ALL=C.UTF-8 TERM=dumb \
      QALO_INVOICE_TODAY=2026-12-20 bash --noprofile --norc "$driver" || true
    for block in ${chains[n]}; do
      for cmd in "$block"/cmd_*; do
        local k=${cmd##*_}
        local got=$block/got_$k shown=$block/shown_$k
        sed "s|$home|/home/me|g" "$got" > "$shown"
        if ! cmp -s "$block/exp_$k" "$shown"; then
          echo "$readme:$(cat "$block/line_$k"): \$ $(head -n 1 "$cmd")"
          diff -u --label "expected ($(basename "$readme"))" --label "got" "$block/exp_$k" "$shown" || true
          status=1
        fi
      done
    done
  done
  return $status
}
