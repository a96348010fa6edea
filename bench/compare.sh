#!/usr/bin/env bash
# Instruction counts (callgrind) of the program beside baselines built and
# measured in the same run, with the ratios the issue set as goals:
#   bench/compare.sh fetch   [--sessions N]  view open vs raw ODPI-C and raw OCI loops, result memory
#   bench/compare.sh thin    [--sessions N]  view open over Oracle Net vs through the client library:
#                                         instructions a cell, round trips, result memory, connect time
#   bench/compare.sh answer                  one answer over Oracle Net of 1 and 8 MiB in 8 KB packets vs
#                                         a plain recv() loop of the same bytes: the same ratio at both
#                                         sizes is reading linear in the answer
#   bench/compare.sh thinfetch [--sessions N] the thin fetch's instructions a cell and its time against the
#                                         floor in the same run: the server's answers recorded and
#                                         replayed vs a loop that only receives them, and the client
#                                         vs the server alone; at the client's SDU, SDU 2048 and with
#                                         bit vectors
#   bench/compare.sh click   [--sessions N]  connect click vs raw logon + four raw loops, grid fitting's share
#   bench/compare.sh startup                 program vs the designed window in plain Qt (the floor) and
#                                         vs a one-QLabel program, to the first painted frame
#                                         (offscreen, and on X11 under Xvfb)
#   bench/compare.sh scaling                 the README's scaling table (wall time, no valgrind)
# BUILD_DIR picks the build (default: build, configured RelWithDebInfo).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
what="${1:?usage: bench/compare.sh fetch|thin|thinfetch|answer|click|startup|scaling [--sessions N]}"
shift
sessions=100000
[ "${1:-}" = --sessions ] && sessions="${2:?--sessions needs a count}"

cmake --build "$build" -j"$(nproc)" --target bench_fetch bench_thinanswer bench_click raw_fetch raw_oci qt_minimal designed_floor app standin_server \
    >/dev/null
export LD_LIBRARY_PATH="$build/standin/home/lib"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" # the program's settings stay out of the user's
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

total() { awk '/^totals:/ { print $2 }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
millions() { awk -v a="$1" 'BEGIN { printf "%.1f M", a / 1e6 }'; }

# counted NAME COMMAND...: the instructions of the command's counted region;
# its output is kept in $work/NAME.txt.
counted() {
    local name=$1
    shift
    if ! valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/$name.out" "$@" \
            >"$work/$name.txt" 2>"$work/$name.log"; then
        cat "$work/$name.log" >&2
        exit 1
    fi
    total "$work/$name.out"
}

# inclusive FILE FUNCTION: instructions spent in FUNCTION and what it called.
inclusive() {
    callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null \
        | awk -v f="$2" '!found && index($0, f) { gsub(",", "", $1); print $1; found = 1 } END { if (!found) print 0 }'
}

# to_first_frame NAME COMMAND...: instructions from exec to the end of the
# first backing-store flush (the first frame on screen); the program is then
# stopped. The file of that first dump is kept as $work/NAME.out.1.
to_first_frame() {
    local name=$1
    shift
    valgrind --tool=callgrind --dump-after='QBackingStore::flush*' --callgrind-out-file="$work/$name.out" \
        "$@" >/dev/null 2>"$work/$name.log" &
    local pid=$!
    for _ in $(seq 600); do
        [ -s "$work/$name.out.1" ] && grep -q '^totals:' "$work/$name.out.1" && break
        sleep 0.5
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -s "$work/$name.out.1" ] || { echo "$name never painted" >&2; cat "$work/$name.log" >&2; exit 1; }
    total "$work/$name.out.1"
}

case "$what" in
fetch)
    program=$(counted fetch "$build/bench/bench_fetch" --runs 1 --sessions "$sessions")
    odpi=$(counted raw_fetch "$build/bench/raw_fetch" --sessions "$sessions")
    oci=$(counted raw_oci "$build/bench/raw_oci" --sessions "$sessions")
    cells=$(awk '/^cells:/ { print $2 }' "$work/fetch.txt")
    echo "sessions-by-user view, $sessions rows ($cells cells), instructions:"
    echo "  program (SessionHolder::run + adoptResult) $(millions "$program"), raw ODPI-C loop $(millions "$odpi"), raw OCI loop $(millions "$oci")"
    echo "  program / raw ODPI-C: $(ratio "$program" "$odpi")x (goal <= 1.5x)"
    echo "  program above raw ODPI-C: $(ratio $((program - odpi)) "$cells") instructions a cell (goal <= 100)"
    echo "  program / raw OCI: $(ratio "$program" "$oci")x; raw ODPI-C / raw OCI: $(ratio "$odpi" "$oci")x"
    grep -E '^(fetch calls|result memory|heap taken)' "$work/fetch.txt" | sed 's/^/  /'
    ;;
thin)
    # The stand-in server runs in a process of its own, which callgrind does
    # not follow; the client library's stand-in does its server's work in
    # the program's process, so its figure holds that work too.
    library=$(counted fetch "$build/bench/bench_fetch" --runs 1 --sessions "$sessions")
    thin=$(counted thin_fetch "$build/bench/bench_fetch" --runs 1 --sessions "$sessions" --thin)
    cells=$(awk '/^cells:/ { print $2 }' "$work/fetch.txt")
    echo "sessions-by-user view, $sessions rows ($cells cells), instructions in the program's process:"
    echo "  through the client library (ODPI-C, stand-in included) $(millions "$library"), over Oracle Net $(millions "$thin")"
    echo "  a cell: client library $(ratio "$library" "$cells"), Oracle Net $(ratio "$thin" "$cells") (goal: Oracle Net <= client library)"
    for run in fetch thin_fetch; do
        echo "  $run:"
        grep -E '^(fetch calls|result memory|connect)' "$work/$run.txt" | sed 's/^/    /'
    done
    "$build/bench/bench_fetch" --runs 5 --sessions "$sessions" --thin | grep -E '^(sessions|connect)' | sed 's/^/  wall, no valgrind: /'
    ;;
thinfetch)
    cmake --build "$build" -j"$(nproc)" --target bench_thinfetch >/dev/null
    for faults in "" "sdu=2048" "bitVectors=1"; do
        program=$(counted "thinfetch-program" "$build/bench/bench_thinfetch" --runs 1 --count program --sessions "$sessions" --faults "$faults")
        floor=$(counted "thinfetch-floor" "$build/bench/bench_thinfetch" --runs 1 --count floor --sessions "$sessions" --faults "$faults")
        cells=$(awk '/^cells:/ { print $2 }' "$work/thinfetch-program.txt")
        label=${faults:-SDU 8192, the largest the client asks for}
        echo "sessions-by-user view over Oracle Net, $sessions rows ($cells cells), $label:"
        echo "  instructions: program $(millions "$program"), receiving the replayed answers $(millions "$floor")"
        echo "  a cell: $(ratio "$program" "$cells") (goal <= 200), above receiving: $(ratio $((program - floor)) "$cells")"
        "$build/bench/bench_thinfetch" --runs 7 --sessions "$sessions" --faults "$faults" | sed -n '/replayed answers/,$p' \
            | sed 's/^ */  wall, no valgrind: /'
    done
    ;;
answer)
    echo "one answer of the sessions-by-user view over Oracle Net, 20 rows of long cells, instructions:"
    for megabytes in 1 8; do
        program=$(counted "answer-$megabytes" "$build/bench/bench_thinanswer" --megabytes "$megabytes")
        bytes=$(awk '/^answer bytes:/ { print $3 }' "$work/answer-$megabytes.txt")
        floor=$(counted "floor-$megabytes" "$build/bench/bench_thinanswer" --floor --bytes "$bytes")
        echo "  $megabytes MiB ($bytes bytes): program $(millions "$program"), recv() loop $(millions "$floor")," \
            "program / floor $(ratio "$program" "$floor")x, $(ratio "$program" "$bytes") instructions a byte"
    done
    ;;
click)
    program=$(counted click "$build/bench/bench_click" --runs 1 --sessions "$sessions")
    raw=$(counted raw_click "$build/bench/raw_fetch" --click --sessions "$sessions")
    fitting=$(inclusive "$work/click.out" 'DataGrid::fitColumns')
    echo "connect click, $sessions sessions, instructions:"
    echo "  program $(millions "$program"), raw ODPI-C logon + four raw loops $(millions "$raw")"
    echo "  program / raw: $(ratio "$program" "$raw")x (goal <= 1.5x)"
    echo "  fitting grid columns (DataGrid::fitColumns): $(millions "$fitting"), $(ratio $((100 * fitting)) "$program")% of the click"
    echo "  without fitting / raw: $(ratio $((program - fitting)) "$raw")x"
    ;;
startup)
    platforms=(offscreen)
    if command -v Xvfb >/dev/null; then
        # On a free display, which Xvfb names once it accepts clients.
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
        xvfb=$!
        trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
        for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
        if [ -s "$work/display" ]; then
            export DISPLAY=":$(head -n1 "$work/display")"
            platforms+=(xcb)
        fi
    fi
    for platform in "${platforms[@]}"; do
        export QT_QPA_PLATFORM="$platform"
        minimal=$(to_first_frame "qt_minimal-$platform" "$build/bench/qt_minimal")
        floor=$(to_first_frame "designed_floor-$platform" "$build/bench/designed_floor")
        program=$(to_first_frame "program-$platform" "$build/app/torvelan-dravik")
        echo "start-up to the first painted frame ($platform), instructions:"
        echo "  program $(millions "$program"), designed window in plain Qt $(millions "$floor"), one-QLabel program $(millions "$minimal")"
        echo "  program / designed window in plain Qt: $(ratio "$program" "$floor")x (goal <= 1.05x)"
        echo "  designed window in plain Qt / one-QLabel: $(ratio "$floor" "$minimal")x; program / one-QLabel: $(ratio "$program" "$minimal")x"
        echo "  where the program's instructions go (inclusive, top 25):"
        callgrind_annotate --inclusive=yes "$work/program-$platform.out.1" 2>/dev/null \
            | sed -n '/^Ir/,$p' | sed -n '3,27p' | cut -c1-150 | sed 's/^/    /'
    done
    ;;
scaling)
    echo "| Sessions | Connect click | Heap kept after the click | Fetch round trips |"
    echo "|---:|---:|---:|---:|"
    for count in 1000 10000 100000 1000000; do
        "$build/bench/bench_click" --markdown --runs 3 --sessions "$count"
    done
    ;;
*)
    echo "unknown comparison: $what" >&2
    exit 2
    ;;
esac
