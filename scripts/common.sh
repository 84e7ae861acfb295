# Shared by scripts/run and scripts/test: install missing Debian packages, configure, build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${KORVANE_BUILD_DIR:-$ROOT/build}"

# libxml2-utils: xmllint, with which the tests read the SVG documents korvane-merge writes.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libxml2-utils
                coinor-libclp-dev)
GUI_PACKAGES=(qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core fonts-liberation)
# Qt's own texts in French: the open-file and print dialogs, standard buttons.
GUI_PACKAGES+=(qt6-translations-l10n)
# The Debian package test (cpack, dpkg-shlibdeps, file, desktop-file-validate).
PACKAGING_PACKAGES=(dpkg-dev file desktop-file-utils)
# The sanitizer stage: g++ brings its own AddressSanitizer and UBSan runtimes; the fuzz
# targets need clang with libFuzzer, and llvm-symbolizer for readable reports.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev llvm-14)

install_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if ((${#missing[@]})); then
        echo "Installation des paquets manquants : ${missing[*]}"
        local sudo=()
        [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        "${sudo[@]}" apt-get update -q
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

configure_and_build() {
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja "$@"
    cmake --build "$BUILD_DIR" -j "$(nproc)"
}

# Sets ASAN_RUNNER, the prefix for every instrumented program: empty, or setarch -R to turn
# address-space randomisation off when AddressSanitizer cannot start with it on (kernels
# with a high vm.mmap_rnd_bits make the ASan runtime of g++ 12 and clang 14 fail at
# start-up or loop on "DEADLYSIGNAL").
asan_runner() {
    local probe_dir
    probe_dir="$(mktemp -d)"
    printf 'int main() { return 0; }\n' >"$probe_dir/probe.cpp"
    g++ -fsanitize=address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe"
    if timeout 20 "$probe_dir/probe" >/dev/null 2>&1; then
        ASAN_RUNNER=()
    else
        echo "AddressSanitizer ne démarre pas avec l'ASLR de ce noyau : étape lancée sous setarch -R"
        ASAN_RUNNER=(setarch "$(uname -m)" -R)
    fi
    rm -rf "$probe_dir"
}

# Fails when the folder holds any sanitizer report, after printing them all.
check_sanitizer_reports() {
    local reports="$1"
    if compgen -G "$reports/*" >/dev/null; then
        echo "✕ Rapports des sanitizers :"
        cat "$reports"/*
        return 1
    fi
}

# The Debian package test (cpack, dpkg-shlibdeps, file, desktop-file-validate).
PACKAGING_PACKAGES=(dpkg-dev file desktop-file-utils)
# The sanitizer stage: the core, korvane-merge and their tests built with AddressSanitizer
# and UndefinedBehaviorSanitizer (no window), all tests run, then the fuzz targets replay
# their seed corpus (and fuzz for KORVANE_FUZZ_SECONDS seconds each when set).
# Any report, from a test or from a korvane-merge it started, fails the stage.
sanitizer_stage() {
    local asan_dir="${BUILD_DIR}-sanitize"
    local fuzz_dir="${BUILD_DIR}-fuzz-seeds"
    local reports="${BUILD_DIR}-sanitize-reports"
    local started=$SECONDS
    install_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
    asan_runner
    rm -rf "$reports"
    mkdir -p "$reports"

    # Fortified string functions bypass the sanitizers' checks: turned off if the
    # environment's flags ask for them.
    cmake -S "$ROOT" -B "$asan_dir" -G Ninja -DKORVANE_GUI=OFF -DKORVANE_BENCH=OFF -DKORVANE_SANITIZE=ON \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
        -DCMAKE_CXX_FLAGS="${CXXFLAGS:-} -U_FORTIFY_SOURCE"
    "${ASAN_RUNNER[@]}" cmake --build "$asan_dir" -j "$(nproc)"

    export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1"
    export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
    local status=0
    (cd "$asan_dir" && "${ASAN_RUNNER[@]}" ctest --output-on-failure -j "$(nproc)") || status=1
    check_sanitizer_reports "$reports" || status=1

    CXXFLAGS="${CXXFLAGS:-} -U_FORTIFY_SOURCE" cmake -S "$ROOT/tests/fuzz" -B "$fuzz_dir" -G Ninja \
        -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    cmake --build "$fuzz_dir" -j "$(nproc)"
    (cd "$fuzz_dir" && "${ASAN_RUNNER[@]}" ctest --output-on-failure -j "$(nproc)") || status=1
    if [ "${KORVANE_FUZZ_SECONDS:-0}" -gt 0 ]; then
        local target
        for target in nc1_reader point_line merge_run stock_list; do
            mkdir -p "$fuzz_dir/work/$target" "$fuzz_dir/artifacts"
            "${ASAN_RUNNER[@]}" "$fuzz_dir/fuzz_$target" -max_total_time="$KORVANE_FUZZ_SECONDS" -timeout=10 \
                -rss_limit_mb=2048 -artifact_prefix="$fuzz_dir/artifacts/" \
                "$fuzz_dir/work/$target" "$ROOT/tests/fuzz/corpus/$target" 2>"$fuzz_dir/fuzz_$target.log" \
                || { tail -n 60 "$fuzz_dir/fuzz_$target.log"; status=1; }
        done
    fi
    check_sanitizer_reports "$reports" || status=1
    unset ASAN_OPTIONS UBSAN_OPTIONS
    echo "Étape des sanitizers : $((SECONDS - started)) s"
    return $status
}
