#!/usr/bin/env bash
# Runs each libFuzzer harness for a bounded time on its seeds and on what earlier runs
# found, and fails when any of them finds a crash, a sanitizer report, a broken property,
# a leak or a hang.
#
#     scripts/run-fuzzers.sh <fuzz build folder> <seconds each> [deck preset state-blob state-xml settings]
set -uo pipefail

cd "$(dirname "$0")/.."
build=${1:?fuzz build folder}
seconds=${2:?seconds per harness}
shift 2
names=("$@")
[ "${#names[@]}" -gt 0 ] || names=(deck preset state-blob state-xml settings)

program_for() {
    case "$1" in
        deck) echo QuenmaraFuzzDeck ;;
        preset) echo QuenmaraFuzzPreset ;;
        state-blob) echo QuenmaraFuzzStateBlob ;;
        state-xml) echo QuenmaraFuzzStateXml ;;
        settings) echo QuenmaraFuzzSettings ;;
        *) echo "unknown fuzzer: $1" >&2; return 1 ;;
    esac
}

# Leaks count as findings; a report names its source line.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:symbolize=1}"

failed=()
for name in "${names[@]}"; do
    program=$(program_for "$name") || exit 2
    corpus="$build/fuzz-corpus/$name"
    artifacts="$build/fuzz-artifacts"
    log="$build/fuzz-logs/$name.log"
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"

    # New inputs go to the first folder, so the committed seeds are only read. Inputs may
    # grow to 32 KB, past libFuzzer's default of 4 KB: a deck nested deeply enough to
    # overflow a host thread's stack takes about 12 KB, a state about 14 KB. And they may
    # do so at once (-len_control=0): by default libFuzzer keeps new inputs within the
    # longest seed for a long while, and the nesting that matters lies beyond it.
    started=$SECONDS
    "$build/tests/fuzz/$program" "$corpus" "tests/fuzz/corpus/$name" \
        -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -max_len=32768 -len_control=0 \
        -dict="tests/fuzz/$name.dict" -artifact_prefix="$artifacts/$name-" \
        -print_final_stats=1 >"$log" 2>&1
    status=$?

    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    if [ "$status" -eq 0 ]; then
        echo "fuzz $name: ${runs:-?} inputs in $((SECONDS - started)) s, nothing found"
    else
        echo "fuzz $name: FAILED (exit $status) after ${runs:-?} inputs in $((SECONDS - started)) s; the end of $log:"
        tail -n 60 "$log"
        ls -1 "$artifacts" | grep "^$name-" | sed "s|^|    input: $artifacts/|"
        failed+=("$name")
    fi
done

if [ "${#failed[@]}" -gt 0 ]; then
    echo "fuzzers with findings: ${failed[*]}"
    exit 1
fi
