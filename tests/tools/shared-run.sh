#!/usr/bin/env bash
# All cases of a test executable in one process, each case still its own ctest entry.
#   shared-run.sh RESULTS --run EXE [ARGS...]
#       runs every case of EXE in one process (but those RESULTS/own-process names, one gtest pattern a
#       line), with their results written to RESULTS/cases (tests/CaseResultFiles.h). Fails when the process
#       crashes or ends with an error outside the cases; failed cases fail their own entries.
#   shared-run.sh RESULTS EXE --gtest_filter=CASE [ARGS...]
#       reports CASE from the shared run (a case RESULTS/own-process names runs here, in its own process).
#   shared-run.sh RESULTS EXE --gtest_list_tests ...   runs EXE as it is (test discovery).
set -uo pipefail
results="$1"
shift

own=()
if [ -f "$results/own-process" ]; then
    while IFS= read -r pattern; do
        if [ -n "$pattern" ]; then own+=("$pattern"); fi
    done <"$results/own-process"
fi

if [ "${1:-}" = "--run" ]; then
    exe="$2"
    shift 2
    rm -rf "$results/cases" "$results/current" "$results/done"
    mkdir -p "$results/cases"
    filter=()
    if [ "${#own[@]}" -gt 0 ]; then
        filter=("--gtest_filter=-$(IFS=:; echo "${own[*]}")")
    fi
    HALVO_TEST_RESULTS="$results" "$exe" "${filter[@]}" "$@"
    status=$?
    if [ -f "$results/current" ]; then
        echo "The shared run of $exe ended with status $status during $(cat "$results/current")"
        exit 1
    fi
    if [ ! -f "$results/done" ]; then
        echo "The shared run of $exe ended with status $status before its last case"
        exit 1
    fi
    failed="$(cat "$results/done")"
    if [ "$status" -eq 0 ]; then exit 0; fi
    if [ "$status" -eq 1 ] && [ "$failed" -gt 0 ]; then
        echo "$failed case(s) of $exe failed; each entry reports its own failure"
        exit 0
    fi
    echo "The shared run of $exe ended with status $status after its cases ($failed failed)"
    exit 1
fi

exe="$1"
test_case=""
for arg in "$@"; do
    case "$arg" in
    --gtest_list_tests) exec "$@" ;;
    --gtest_filter=*) test_case="${arg#--gtest_filter=}" ;;
    esac
done
if [ -z "$test_case" ]; then exec "$@"; fi
for pattern in "${own[@]}"; do
    # shellcheck disable=SC2053 # the pattern is a glob on purpose
    if [[ "$test_case" == $pattern ]]; then exec "$@"; fi
done

file="$results/cases/${test_case//\//%2F}"
if [ ! -f "$file" ]; then
    if [ -f "$results/current" ] && [ "$(cat "$results/current")" = "$test_case" ]; then
        echo "[  FAILED  ] $test_case: the shared run of $(basename "$exe") ended during this case (see its entry)"
    else
        echo "[  FAILED  ] $test_case: the shared run of $(basename "$exe") left no result for this case (see its entry)"
    fi
    exit 1
fi
read -r verdict elapsed _ <"$file"
echo "[ RUN      ] $test_case (in the shared run of $(basename "$exe"); alone: $exe --gtest_filter=$test_case)"
tail -n +2 "$file"
case "$verdict" in
PASSED)
    echo "[       OK ] $test_case ($elapsed ms)"
    exit 0
    ;;
SKIPPED)
    echo "[  SKIPPED ] $test_case ($elapsed ms)"
    exit 0
    ;;
esac
echo "[  FAILED  ] $test_case ($elapsed ms)"
exit 1
