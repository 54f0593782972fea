#!/usr/bin/env bash
# Runs a libFuzzer target for a bounded time over a fresh working corpus seeded from SEEDS.
#   run-fuzzer.sh FUZZER SEEDS WORKDIR SECONDS [DICTIONARY] [MAX_LEN] [REGRESSION_DIR]
# Inputs kept in REGRESSION_DIR (crashes found before) are replayed first and must pass. New inputs go to
# WORKDIR/corpus, crashing inputs to WORKDIR/artifacts; a crash fails the run.
# To replay one input with the engine's log shown: HALVO_FUZZ_LOG=1 FUZZER WORKDIR/artifacts/crash-...
set -euo pipefail
fuzzer="$1" seeds="$2" work="$3" seconds="$4" dict="${5:-}" maxlen="${6:-4096}" regression="${7:-}"
rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/artifacts"
if [ -n "$regression" ] && [ -d "$regression" ]; then
    shopt -s nullglob
    inputs=("$regression"/*)
    shopt -u nullglob
    if [ "${#inputs[@]}" -gt 0 ]; then
        "$fuzzer" -timeout=10 -rss_limit_mb=2048 "${inputs[@]}"
    fi
fi
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$maxlen"
      -print_final_stats=1 -artifact_prefix="$work/artifacts/")
if [ -n "$dict" ]; then args+=(-dict="$dict"); fi
exec "$fuzzer" "${args[@]}" "$work/corpus" "$seeds"
