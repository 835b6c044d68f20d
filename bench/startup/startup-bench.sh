#!/usr/bin/env bash
# Start-up time (process start to main window painted) and peak resident memory of the
# program against a minimal Qt 6 Widgets window, on the offscreen platform: medians of
# several runs and their ratios (goal: both at most 1.2).
#
# The yardstick is the minimal window with one line of text, since every window with text
# loads the font database (about half of a start); the blank window, which never does, is
# shown beside it for comparison.
#
#   bench/startup/startup-bench.sh [BUILD_FOLDER] [RUNS]     (defaults: build/default, 15)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/default}
runs=${2:-15}
program=$build/bin/ostrevan-startup-bench
minimal=$build/bin/minimal-qt-window
for exe in "$program" "$minimal"; do
    [ -x "$exe" ] || { echo "missing $exe: build the default preset first" >&2; exit 1; }
done
export QT_QPA_PLATFORM=offscreen

# One run of a command: prints "<ms to shown> <peak kB>".
measure() {
    local started line shown peak
    started=$(date +%s%N)
    line=$("$@" 2>/dev/null | grep '^shown_ns=')
    shown=${line#shown_ns=}
    shown=${shown%% *}
    peak=${line##*peak_kb=}
    awk -v us="$(((shown - started) / 1000))" -v kb="$peak" 'BEGIN {printf "%.2f %d\n", us / 1000, kb}'
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The first start of each warms the file cache; then the three alternate, so that a change
# of machine load touches them alike.
for _ in $(seq 0 "$runs"); do
    measure "$program" >>"$work/program"
    measure "$minimal" text >>"$work/text"
    measure "$minimal" >>"$work/blank"
done
for name in program text blank; do
    tail -n +2 "$work/$name" >"$work/$name.runs"
    echo "$(cut -d' ' -f1 "$work/$name.runs" | median) $(cut -d' ' -f2 "$work/$name.runs" | median)" >"$work/$name.median"
done

read -r pms pkb <"$work/program.median"
read -r tms tkb <"$work/text.median"
read -r bms bkb <"$work/blank.median"
awk -v runs="$runs" -v pms="$pms" -v pkb="$pkb" -v tms="$tms" -v tkb="$tkb" -v bms="$bms" -v bkb="$bkb" 'BEGIN {
    printf "start-up to main window painted, median of %d runs, offscreen platform\n", runs
    printf "%-34s %12s %14s\n", "", "start (ms)", "peak RSS (kB)"
    printf "%-34s %12.2f %14d\n", "Ostrevan", pms, pkb
    printf "%-34s %12.2f %14d\n", "minimal Qt window, one line of text", tms, tkb
    printf "%-34s %12.2f %14d\n", "minimal Qt window, blank", bms, bkb
    ts = pms / tms; mem = pkb / tkb
    printf "ratio start  %.3f  %s\n", ts, (ts <= 1.2 ? "(goal 1.2 met)" : "(goal 1.2 MISSED)")
    printf "ratio memory %.3f  %s\n", mem, (mem <= 1.2 ? "(goal 1.2 met)" : "(goal 1.2 MISSED)")
    printf "against the blank window: start %.3f, memory %.3f\n", pms / bms, pkb / bkb
}'
