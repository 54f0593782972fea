#!/usr/bin/env bash
# Runs a libFuzzer target for a bounded time over a fresh working corpus seeded from SEEDS.
#   run-fuzzer.sh FUZZER SEEDS WORKDIR SECONDS [DICTIONARY]
# New inputs go to WORKDIR/corpus, crashing inputs to WORKDIR/artifacts; a crash fails the run.
# To replay one input with the engine's log shown: HALVO_FUZZ_LOG=1 FUZZER WORKDIR/artifacts/crash-...
set -euo pipefail
fuzzer="$1" seeds="$2" work="$3" seconds="$4" dict="${5:-}"
rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/artifacts"
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096
      -print_final_stats=1 -artifact_prefix="$work/artifacts/")
if [ -n "$dict" ]; then args+=(-dict="$dict"); fi
exec "$fuzzer" "${args[@]}" "$work/corpus" "$seeds"
