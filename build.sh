#!/usr/bin/env bash
# Halvo's one entry point: installs what is missing, configures, builds, then runs.
#   ./build.sh run     Release build, then the player on the game (headless: its floor demo drive), else the
#                      sample data
#   ./build.sh test    sanitizer build of everything, the clang fuzz build and the ThreadSanitizer build
#                      of the threaded suites, then the whole suite (with a bounded fuzz run) through ctest
#   ./build.sh fuzz [SECONDS]  the clang fuzz build, then every fuzzer for SECONDS (default 600) each
#   ./build.sh bench   Release build of the benchmarks, then runs them
# The test mode prints the wall and CPU time of each phase, the slowest ten tests and the compile CPU time
# per 1,000 lines of product code (tools/ci-budget measures a clean two-core run with it).
#   ./build.sh clang   builds the test configuration with clang (no run)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$ROOT"
MODE="${1:-run}"
shift || true
JOBS="$(nproc 2>/dev/null || echo 2)"

install_packages() {
    local wanted missing=()
    wanted="$(grep -v '^\s*#' "$ROOT/tools/debian-packages.txt" | tr -s ' \n' ' ')"
    for pkg in $wanted; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing missing Debian packages: ${missing[*]}"
        local sudo=""
        if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
        $sudo apt-get update -q
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-upgrade "${missing[@]}"
    fi
}

# The game's Data folder is playable once its manifest has the splash loader in the splash scene and the
# floor controller in the floor scene.
game_folder_playable() {
    local manifest="$1/ContentManifest.txt"
    [ -f "$manifest" ] || return 1
    awk '/^[^ ]/ { scene = $1 } scene == "Splash" && $1 == "SplashLoader" { splash = 1 }
         scene == "Floor" && $1 == "FloorController" { floor = 1 } END { exit !(splash && floor) }' "$manifest"
}

configure() {
    local dir="$1"; shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

# Phase timing: wall seconds and the CPU seconds (user + system) of everything the phase ran.
PHASES=()
PHASE_REPORT=""
BUILD_CPU=0
TIMES_FILE="$(mktemp)"
# The shell's own `times` (a command substitution would be a fresh process with no children).
children_cpu_seconds() {
    times >"$TIMES_FILE"
    tail -n 1 "$TIMES_FILE" | awk '{ n = 0; for (i = 1; i <= 2; i++) { split($i, t, "m"); n += t[1] * 60 + t[2] } printf "%.1f", n }'
}
now_seconds() { date +%s.%N; }
# phase NAME COMMAND...: runs the command and records its times (also in LAST_CPU); answers its status.
phase() {
    local name="$1"; shift
    local wall0 cpu0 status=0 wall
    wall0="$(now_seconds)"; children_cpu_seconds >"$TIMES_FILE.cpu0"
    "$@" || status=$?
    cpu0="$(cat "$TIMES_FILE.cpu0")"
    wall="$(awk -v a="$wall0" -v b="$(now_seconds)" 'BEGIN { printf "%.1f", b - a }')"
    children_cpu_seconds >"$TIMES_FILE.cpu1"
    LAST_CPU="$(awk -v a="$cpu0" -v b="$(cat "$TIMES_FILE.cpu1")" 'BEGIN { printf "%.1f", b - a }')"
    PHASES+=("$(printf '%-44s %9s %9s %s' "$name" "$wall" "$LAST_CPU" "$([ "$status" -eq 0 ] || echo "(status $status)")")")
    return "$status"
}
# build_phase NAME DIR CMAKE_BUILD_ARGS...: a build phase, which also sums the compile jobs' seconds from
# the build's ninja log (only the jobs this build ran).
build_phase() {
    local name="$1" dir="$2"; shift 2
    local log="$dir/.ninja_log" before=0 status=0
    if [ -f "$log" ]; then before="$(wc -l <"$log")"; fi
    phase "$name" cmake --build "$dir" -j "$JOBS" "$@" || status=$?
    BUILD_CPU="$(awk -v a="$BUILD_CPU" -v b="$LAST_CPU" 'BEGIN { printf "%.1f", a + b }')"
    if [ -f "$log" ]; then
        PHASES+=("$(tail -n +"$((before + 1))" "$log" | awk -v name="$name" '!/^#/ { n++; s += ($2 - $1) / 1000 }
            END { printf "  %-42s %9s %9.1f job-seconds in %d jobs", "(" name ": ninja jobs)", "", s, n }')")
    fi
    return "$status"
}
print_phases() {
    [ "${#PHASES[@]}" -gt 0 ] || return 0
    {
        echo
        echo "== Phase times (wall seconds, CPU seconds user+system; JOBS=$JOBS)"
        printf '%-44s %9s %9s\n' "phase" "wall" "cpu"
        printf '%s\n' "${PHASES[@]}"
        if [ -n "$PHASE_REPORT" ]; then printf '%s\n' "$PHASE_REPORT"; fi
    } | tee "$ROOT/build/ci-phases.txt"
}
trap 'print_phases; rm -f "$TIMES_FILE" "$TIMES_FILE".cpu*' EXIT

# Lines of product code (everything compiled but the tests and the benchmarks).
product_lines() {
    git -C "$ROOT" ls-files -- '*.cpp' '*.h' '*.c' '*.cc' '*.inl' 2>/dev/null | grep -v -E '^(tests|bench)/' |
        (cd "$ROOT" && xargs cat) | wc -l
}

# run_tests LOG CTEST_ARGS...: ctest over the test build, its output kept in LOG.
run_tests() {
    local log="$1"; shift
    ctest --test-dir build/test --output-on-failure -j "$JOBS" "$@" 2>&1 | tee "$log"
    return "${PIPESTATUS[0]}"
}

install_packages

case "$MODE" in
run)
    configure build/release -DCMAKE_BUILD_TYPE=Release
    cmake --build build/release -j "$JOBS"
    # The build wrote the sample Data folder and the game's; the game's runs once its splash and floor carry
    # the game's own scripts (the content manifest lists them). A --data given here wins.
    data=build/release/Data
    if game_folder_playable build/release/game/Data; then
        data=build/release/game/Data
        # Without a display (or asked for --headless) the whole game is played through once by its drive,
        # from a fresh user root at 1/64 s: every customer game, its meal, the washed plate and the special
        # doors, a screenshot of each scene in the root's Documents folder, then the drive's count.
        headless=0
        if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then headless=1; fi
        for arg in "$@"; do [ "$arg" = "--headless" ] && headless=1; done
        if [ "$headless" = 1 ]; then
            rm -rf build/release/playthrough-user
            mkdir -p build/release/playthrough-user
            set -- --headless --fixed-delta 0.015625 --frames 60000 --user-root build/release/playthrough-user \
                --drive "build/release/game/Drives/GamePlaythrough.dll:HalvoDrives.PlaythroughDrive" "$@"
        fi
    fi
    exec build/release/bin/HalvoPlayer --data "$data" "$@"
    ;;
test)
    mkdir -p build
    phase "package check" install_packages
    phase "configure test (ASan/UBSan)" configure build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DHALVO_BUILD_TESTS=ON -DHALVO_BUILD_BENCH=ON -DHALVO_SANITIZE=ON \
        -DHALVO_WERROR=ON -DHALVO_FUZZ_BUILD_DIR="$ROOT/build/fuzz" -DHALVO_TSAN_BUILD_DIR="$ROOT/build/tsan"
    build_phase "build test (ASan/UBSan)" build/test
    # ThreadSanitizer cannot share a build with AddressSanitizer: a third configuration builds only the
    # threaded suites and the player, which the test suite runs as its tsan.* tests.
    phase "configure tsan" configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DHALVO_BUILD_TESTS=ON -DHALVO_TSAN=ON -DHALVO_WERROR=ON
    build_phase "build tsan" build/tsan --target halvo_tsan_suites
    # The fuzzers need clang's libFuzzer: a second configuration that builds only them and what they use.
    # The test suite runs them for a bounded time as its fuzz_* tests.
    phase "configure fuzz (clang)" configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
        -DHALVO_BUILD_FUZZ=ON -DHALVO_FUZZ_CAMPAIGN_SECONDS=
    build_phase "build fuzz (clang)" build/fuzz --target halvo_fuzzers
    lines="$(product_lines)"
    PHASE_REPORT="$(awk -v cpu="$BUILD_CPU" -v lines="$lines" 'BEGIN { printf \
        "Compile CPU: %.0f s for %d lines of product code = %.1f CPU-seconds per 1,000 lines", cpu, lines,
        (lines > 0 ? cpu * 1000 / lines : 0) }')"
    status=0
    logs=()
    if [ "$#" -gt 0 ]; then
        phase "tests (ctest $*)" run_tests build/test/ctest-all.log "$@" || status=$?
        logs+=(build/test/ctest-all.log)
    else
        # One ctest run per label, so each label's wall time shows; a case entry pulls in its shared run.
        # The first group is every test without one of the other groups' labels.
        for group in "other:-LE:^(scripting|gl|tsan|fuzz)" "scripting:-L:^scripting" "gl:-L:^gl" "tsan:-L:^tsan$" \
            "fuzz:-L:^fuzz$"; do
            IFS=: read -r label option regex <<<"$group"
            phase "tests: $label" run_tests "build/test/ctest-$label.log" "$option" "$regex" || status=$?
            logs+=("build/test/ctest-$label.log")
        done
    fi
    # The last stage reads all its input: a 'head' would end sort with SIGPIPE, which pipefail makes fatal.
    slowest="$(cat "${logs[@]}" | awk '/ Test +#[0-9]+: / { for (i = 1; i <= NF; i++) if ($i == "sec") print $(i - 1), $4 }' |
        sort -rn | awk 'NR <= 10 { printf "  %8.1f s  %s\n", $1, $2 }')"
    PHASE_REPORT="$PHASE_REPORT
== Slowest ten tests
$slowest"
    exit "$status"
    ;;
fuzz)
    seconds="${1:-600}"
    configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DHALVO_BUILD_FUZZ=ON \
        -DHALVO_FUZZ_CAMPAIGN_SECONDS="$seconds"
    cmake --build build/fuzz -j "$JOBS" --target halvo_fuzzers
    ctest --test-dir build/fuzz/tests/fuzz --output-on-failure -j "$JOBS" -L '^fuzz$'
    ;;
bench)
    configure build/bench -DCMAKE_BUILD_TYPE=Release -DHALVO_BUILD_BENCH=ON
    cmake --build build/bench -j "$JOBS"
    for b in build/bench/bin/bench_*; do "$b" "$@"; done
    ;;
clang)
    configure build/clang -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
        -DHALVO_BUILD_TESTS=ON -DHALVO_BUILD_BENCH=ON -DHALVO_WERROR=ON
    cmake --build build/clang -j "$JOBS"
    ;;
*)
    echo "usage: $0 run|test|fuzz|bench|clang [args...]" >&2
    exit 2
    ;;
esac
