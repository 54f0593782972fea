#!/usr/bin/env bash
# Halvo's one entry point: installs what is missing, configures, builds, then runs.
#   ./build.sh run     Release build, then the player on the sample data
#   ./build.sh test    sanitizer build of everything, the clang fuzz build and the ThreadSanitizer build
#                      of the threaded suites, then the whole suite (with a bounded fuzz run) through ctest
#   ./build.sh bench   Release build of the benchmarks, then runs them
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

configure() {
    local dir="$1"; shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

install_packages

case "$MODE" in
run)
    configure build/release -DCMAKE_BUILD_TYPE=Release
    cmake --build build/release -j "$JOBS"
    # The build wrote the sample Data folder; a --data given here wins.
    exec build/release/bin/HalvoPlayer --data build/release/Data "$@"
    ;;
test)
    configure build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
        -DHALVO_BUILD_TESTS=ON -DHALVO_BUILD_BENCH=ON -DHALVO_SANITIZE=ON -DHALVO_WERROR=ON \
        -DHALVO_FUZZ_BUILD_DIR="$ROOT/build/fuzz" -DHALVO_TSAN_BUILD_DIR="$ROOT/build/tsan"
    cmake --build build/test -j "$JOBS"
    # ThreadSanitizer cannot share a build with AddressSanitizer: a third configuration builds only the
    # threaded suites and the player, which the test suite runs as its tsan.* tests.
    configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
        -DHALVO_BUILD_TESTS=ON -DHALVO_TSAN=ON -DHALVO_WERROR=ON
    cmake --build build/tsan -j "$JOBS" --target halvo_tsan_suites
    # The fuzzers need clang's libFuzzer: a second configuration that builds only them and what they use.
    # The test suite runs them for a bounded time as its fuzz_* tests.
    configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DHALVO_BUILD_FUZZ=ON
    cmake --build build/fuzz -j "$JOBS" --target fuzz_serialized_file --target fuzz_web_stream \
        --target fuzz_engine_file --target fuzz_download_cache --target fuzz_assembly_image \
        --target fuzz_glsl_source --target fuzz_shader_text --target fuzz_www_url \
        --target fuzz_script_fields --target fuzz_occlusion_tome --target fuzz_device_events
    ctest --test-dir build/test --output-on-failure -j "$JOBS" "$@"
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
    echo "usage: $0 run|test|bench|clang [args...]" >&2
    exit 2
    ;;
esac
