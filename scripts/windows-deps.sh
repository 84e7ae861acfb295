# Sourced by scripts/test-windows: the libraries the Windows build needs, cross-built with
# MinGW-w64 from Debian's source packages, once per machine. Each is kept in the per-machine
# cache (KORVANE_CACHE_DIR, by default ~/.cache/korvane) under a name made of the source
# package's version, the compiler's and a digest of the build options, so a fresh clone reuses
# what an earlier one built, and any change of version or option builds anew beside it.
#   QT_PREFIX, GTEST_PREFIX, COIN_PREFIX   set by build_qt, build_gtest, build_clp

CACHE_DIR="${KORVANE_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/korvane}"
MINGW=x86_64-w64-mingw32

# The compiler part of the cache names: MinGW-w64's g++ (posix threads) and its Debian version.
compiler_key() {
    printf 'mingw-gcc%s-%s' "$("$MINGW-g++-posix" -dumpfullversion)" \
        "$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix | tr -c 'A-Za-z0-9.+\n' '_')"
}

# A short digest of the words given: the build options of a cached library.
options_digest() {
    printf '%s\n' "$@" | sha256sum | cut -c1-12
}

# The version of the source package a Debian binary package was built from.
source_version() {
    dpkg-query -W -f='${source:Version}' "$1"
}

# deb-src entries made from the machine's own apt sources (which may list binary packages
# only): every enabled "deb" entry of this release (VERSION_CODENAME of /etc/os-release, its
# updates and security suites included), same archive, components and key.
write_source_list() {
    local out="$1"
    local codename
    codename="$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-}")"
    [ -n "$codename" ] || { echo "✕ /etc/os-release ne donne pas le nom de la version (VERSION_CODENAME)"; return 1; }
    local files=()
    [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
    local f
    for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && files+=("$f")
    done
    : >"$out"
    for f in "${files[@]}"; do
        if [[ "$f" == *.sources ]]; then
            # deb822 paragraphs: Types, URIs, Suites, Components, Signed-By (a key file), Enabled.
            awk -v codename="$codename" '
                function flush(   n, u, s, i, j, us, ss, opt) {
                    if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "" && suites != "") {
                        opt = signed != "" && signed !~ / / ? " [signed-by=" signed "]" : ""
                        n = split(uris, us, " "); s = split(suites, ss, " ")
                        for (i = 1; i <= n; i++)
                            for (j = 1; j <= s; j++)
                                if (ss[j] == codename || index(ss[j], codename "-") == 1)
                                    print "deb-src" opt " " us[i] " " ss[j] " " comps
                    }
                    types = uris = suites = comps = signed = enabled = ""
                }
                /^[ \t]*#/ { next }
                /^[ \t]*$/ { flush(); next }
                /^[ \t]/ { next }
                {
                    key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^[ \t]+/, ""); value = $0
                    if (key == "types") types = value
                    else if (key == "uris") uris = value
                    else if (key == "suites") suites = value
                    else if (key == "components") comps = value
                    else if (key == "signed-by") signed = value
                    else if (key == "enabled") enabled = tolower(value)
                }
                END { flush() }' "$f" >>"$out"
        else
            # One-line entries: deb [options] URI suite components...
            awk -v codename="$codename" '
                $1 != "deb" { next }
                {
                    opt = ""; i = 2
                    if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) { opt = opt " " $i; i++ } opt = opt " " $i; i++ }
                    uri = $i; suite = $(i + 1); comps = ""
                    for (k = i + 2; k <= NF && $k !~ /^#/; k++) comps = comps " " $k
                    if (suite == codename || index(suite, codename "-") == 1) print "deb-src" opt " " uri " " suite comps
                }' "$f" >>"$out"
        fi
    done
    if [ ! -s "$out" ]; then
        echo "✕ Aucune source apt de la version « $codename » dans /etc/apt : les paquets source ne peuvent pas être pris"
        return 1
    fi
}

# Unpacks the Debian source package PACKAGE at VERSION into DIR/PACKAGE (Debian's patches
# applied), through private apt lists kept in the cache.
fetch_source() {
    local package="$1" version="$2" dir="$3"
    local apt_dir="$CACHE_DIR/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$dir"
    local apt_options=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
                       -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir"
                       -o APT::Sandbox::User=root)
    write_source_list "$apt_dir/sources.list.new"
    if ! cmp -s "$apt_dir/sources.list.new" "$apt_dir/sources.list" ||
        ! (cd "$dir" && apt-get "${apt_options[@]}" source --download-only -q "$package=$version" >/dev/null 2>&1); then
        mv "$apt_dir/sources.list.new" "$apt_dir/sources.list"
        apt-get "${apt_options[@]}" update -q >/dev/null
        (cd "$dir" && apt-get "${apt_options[@]}" source --download-only -q "$package=$version" >/dev/null)
    fi
    rm -f "$apt_dir/sources.list.new"
    local dsc
    dsc="$(compgen -G "$dir/${package}_*.dsc" | head -n 1)"
    rm -rf "${dir:?}/$package"
    dpkg-source --no-check -x "$dsc" "$dir/$package" >"$dir/$package.unpack.log" 2>&1 \
        || { cat "$dir/$package.unpack.log"; return 1; }
}

# Runs the rest of the command line holding the cache's lock for NAME, so that two runs on one
# machine never build the same library into the same folder at once. The lock is the kernel's
# (flock), let go when its holder ends however it ends: the lock file a killed run leaves
# behind blocks nobody.
with_cache_lock() {
    local name="$1"
    shift
    mkdir -p "$CACHE_DIR"
    (
        flock 9
        "$@"
    ) 9>"$CACHE_DIR/$name.lock"
}

# A cached library is complete when its folder holds the mark written last.
is_complete() {
    [ -f "$1/.korvane-complete" ]
}

# --- Qt --------------------------------------------------------------------------------------

# qtbase cut down to what Korvane uses: Core, Gui, Widgets, PrintSupport, Concurrent and Test,
# the windows and offscreen platform plugins and the windowsvista style, with the host's Qt
# tools (moc, rcc, uic) of the same version. Bundled third-party code only (zlib, libpng,
# pcre2, harfbuzz, freetype for the offscreen platform, double-conversion). OpenGL stays on
# (the windows platform does not build without it; Qt then picks OpenGL at run time).
# Debian's source has no wintab.h: tablet events off. -O1: the build takes a fraction less
# than with Qt's -O2, and nothing the window does is bound by Qt's speed.
QT_FEATURES_OFF=(sql network dbus xml vulkan tabletevent zstd gif jpeg ico textmarkdownreader
                 textmarkdownwriter textodfwriter sessionmanager direct2d windeployqt graphicsview
                 mdiarea fontdialog colordialog wizard undocommand undoview dial lcdnumber splashscreen
                 keysequenceedit fontcombobox pkg_config icu system_zlib system_png system_pcre2
                 system_harfbuzz system_freetype system_doubleconversion)
qt_options() {
    local options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF
                   -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
                   -DQT_USE_DEFAULT_CMAKE_OPTIMIZATION_FLAGS=ON
                   "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG"
                   -DINPUT_opengl=dynamic)
    local feature
    for feature in "${QT_FEATURES_OFF[@]}"; do
        options+=("-DFEATURE_$feature=OFF")
    done
    printf '%s\n' "${options[@]}"
}

# The host's Qt: its tools build the target's Qt and Korvane; it must be the same version.
host_qt_cmake_dir() {
    printf '/usr/lib/%s/cmake' "$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
}

install_qt_translations() {
    mkdir -p "$QT_PREFIX/translations"
    cp /usr/share/qt6/translations/qtbase_fr.qm "$QT_PREFIX/translations/"
}

build_qt() {
    local version options
    version="$(source_version qt6-base-dev)"
    mapfile -t options < <(qt_options)
    QT_PREFIX="$CACHE_DIR/qt6-base-$version-$(compiler_key)-$(options_digest "${options[@]}")"
    is_complete "$QT_PREFIX" && return 0
    with_cache_lock qt build_qt_locked "$version" "${options[@]}"
}

build_qt_locked() {
    local version="$1"
    shift
    is_complete "$QT_PREFIX" && return 0
    local started=$SECONDS
    local work="$QT_PREFIX.build"
    # A build stopped half-way (the machine shut down, the run killed) is taken up where it
    # stopped when its configuration had finished: the folder's name holds the version, the
    # compiler and the options, and ninja redoes whatever was left half-written.
    rm -rf "$QT_PREFIX"
    if configured "$work"; then
        echo "Qt $version pour Windows : reprise de la construction arrêtée dans $work"
        build_qt_configured "$work" "$started"
        return
    fi
    echo "Qt $version pour Windows (paquet source qt6-base), dans $QT_PREFIX"
    rm -rf "$work"
    fetch_source qt6-base "$version" "$work"
    # qtbase 6.4 builds its DirectWrite font engine and font database only with Direct2D on,
    # yet the print engine and the windows platform use them whenever DirectWrite is on: without
    # Direct2D (whose platform plugin Korvane does not need) they would not link. They take
    # the GDI fonts then, as with DirectWrite off.
    local q="$work/qt6-base/src"
    sed -i 's/^#if QT_CONFIG(directwrite)$/#if QT_CONFIG(directwrite) \&\& QT_CONFIG(direct2d)/' \
        "$q/printsupport/platform/windows/qprintengine_win.cpp"
    sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
        "$q/plugins/platforms/windows/qwindowsintegration.cpp"
    cp "$ROOT/cmake/mingw-w64-x86_64.cmake" "$work/toolchain.cmake"
    cmake -S "$work/qt6-base" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$QT_PREFIX" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$(host_qt_cmake_dir)" \
        "$@" >"$work/configure.log" 2>&1 \
        || { tail -n 60 "$work/configure.log"; return 1; }
    build_qt_configured "$work" "$started"
}

# The configuration of a cached build folder finished (its log ends on CMake's last words).
configured() {
    [ -f "$1/build/build.ninja" ] && grep -q '^-- Build files have been written to:' "$1/configure.log" 2>/dev/null
}

build_qt_configured() {
    local work="$1" started="$2"
    cmake --build "$work/build" -j "$(nproc)" >>"$work/build.log" 2>&1 \
        || { grep -m 20 -B 2 -A 10 'error' "$work/build.log" | head -n 80; return 1; }
    cmake --install "$work/build" --prefix "$QT_PREFIX" --strip >"$work/install.log" 2>&1 \
        || { tail -n 40 "$work/install.log"; return 1; }
    # Qt's own texts in French (qt6-translations-l10n, the same Qt version as these sources).
    install_qt_translations
    touch "$QT_PREFIX/.korvane-complete"
    rm -rf "$work"
    echo "Qt pour Windows construit en $((SECONDS - started)) s"
}

# --- GoogleTest, CLP ---------------------------------------------------------------------------

# GoogleTest compiled for the target from the sources Debian ships in libgtest-dev.
build_gtest() {
    local version
    version="$(dpkg-query -W -f='${Version}' libgtest-dev)"
    GTEST_PREFIX="$CACHE_DIR/googletest-$version-$(compiler_key)-$(options_digest release static pthreads)"
    is_complete "$GTEST_PREFIX" && return 0
    with_cache_lock googletest build_gtest_locked
}

build_gtest_locked() {
    is_complete "$GTEST_PREFIX" && return 0
    echo "GoogleTest pour Windows (sources de /usr/src/googletest)"
    local work="$GTEST_PREFIX.build"
    rm -rf "$work" "$GTEST_PREFIX"
    cp "$ROOT/cmake/mingw-w64-x86_64.cmake" "$work.toolchain.cmake"
    cmake -S /usr/src/googletest -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work.toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$GTEST_PREFIX" -DBUILD_GMOCK=OFF \
        -Dgtest_disable_pthreads=OFF >/dev/null
    cmake --build "$work" -j "$(nproc)" >/dev/null
    cmake --install "$work" >/dev/null
    touch "$GTEST_PREFIX/.korvane-complete"
    rm -rf "$work" "$work.toolchain.cmake"
}

# Static CoinUtils and Clp cross-built with MinGW from Debian's source packages, with their
# pkg-config files. Without LAPACK, BLAS, zlib or bzip2: the optimiser reads no compressed
# models and Clp's own dense factorisation is enough for cutting-stock LPs.
COIN_OPTIONS=(--enable-static --disable-shared --disable-dependency-tracking --without-lapack --without-blas
              --without-glpk --without-sample --without-netlib --disable-zlib --disable-bzlib
              --disable-readline CFLAGS=-O2 CXXFLAGS=-O2)
build_clp() {
    local coinutils clp
    coinutils="$(source_version coinor-libcoinutils-dev)"
    clp="$(source_version coinor-libclp-dev)"
    COIN_PREFIX="$CACHE_DIR/clp-$clp-coinutils-$coinutils-$(compiler_key)-$(options_digest "${COIN_OPTIONS[@]}")"
    is_complete "$COIN_PREFIX" && return 0
    with_cache_lock clp build_clp_locked "$coinutils" "$clp"
}

build_clp_locked() {
    is_complete "$COIN_PREFIX" && return 0
    local started=$SECONDS
    local work="$COIN_PREFIX.build"
    rm -rf "$work" "$COIN_PREFIX"
    local package version
    for package in coinutils clp; do
        version="$1"
        shift
        fetch_source "$package" "$version" "$work/src"
        echo "CLP pour Windows : $package $version"
        mkdir -p "$work/$package"
        (cd "$work/$package" && "$work/src/$package/configure" --host="$MINGW" --prefix="$COIN_PREFIX" \
            "${COIN_OPTIONS[@]}" CC="$MINGW-gcc-posix" CXX="$MINGW-g++-posix" F77=unavailable \
            PKG_CONFIG_PATH="$COIN_PREFIX/lib/pkgconfig" PKG_CONFIG_LIBDIR="$COIN_PREFIX/lib/pkgconfig" \
            >configure.log 2>&1) \
            || { tail -n 40 "$work/$package/configure.log"; return 1; }
        make -C "$work/$package" -j "$(nproc)" >"$work/$package/make.log" 2>&1 \
            || { tail -n 40 "$work/$package/make.log"; return 1; }
        make -C "$work/$package" install >/dev/null 2>&1
    done
    touch "$COIN_PREFIX/.korvane-complete"
    rm -rf "$work"
    echo "CLP pour Windows construit en $((SECONDS - started)) s"
}
