# Qt 6 for Windows, for scripts/windows.sh --gui (sourced): qtbase 6.4.2 from Debian's source
# package, cross-built with the repository's toolchain file against the host Qt's tools and
# installed into a cache folder outside the tree; reused when present (the build takes about 45
# minutes of two cores). Sets qt_prefix (the installed Qt) and qt_host_cmake (the host Qt's CMake
# packages).
qt_version=6.4.2
qt_cache=${VORN_QT_CACHE:-/var/cache/vornlog-qt-mingw}
qt_prefix=$qt_cache/qt-$qt_version
qt_host_cmake=/usr/lib/x86_64-linux-gnu/cmake

if [[ ! -f $qt_prefix/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake ]]; then
  mkdir -p "$qt_cache/src" || { echo "windows.sh: cannot make $qt_cache (set VORN_QT_CACHE)" >&2; exit 1; }
  qt_src=$(find "$qt_cache/src" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -1)
  if [[ -z $qt_src ]]; then
    if ! apt-get source --print-uris qt6-base >/dev/null 2>&1; then
      say "adding Debian's bookworm source packages to apt"
      $sudo tee /etc/apt/sources.list.d/vornlog-bookworm-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
      $sudo apt-get update -qq
    fi
    say "fetching qtbase's source into $qt_cache/src"
    (cd "$qt_cache/src" && apt-get source -qq qt6-base >/dev/null)
    qt_src=$(find "$qt_cache/src" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -1)
    [[ -n $qt_src ]] || { echo "windows.sh: qtbase $qt_version's source was not fetched" >&2; exit 1; }
  fi
  # The toolchain file is copied beside the build: the installed Qt keeps its path.
  cp cmake/mingw-w64-x86_64.cmake "$qt_cache/toolchain.cmake"
  say "configuring Qt $qt_version for Windows in $qt_cache/build (log: configure.log)"
  # No tablet events (Debian's source leaves out wintab.h); OpenGL stays on (the Windows platform
  # plugin needs it; it is loaded dynamically). VORN_MINGW_BARE: Qt chooses its own Windows
  # version and runtime linking.
  cmake -S "$qt_src" -B "$qt_cache/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt_cache/toolchain.cmake" -DVORN_MINGW_BARE=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$qt_host_cmake" -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF \
    -DFEATURE_tabletevent=OFF -DINPUT_openssl=no -DFEATURE_zstd=OFF "${launcher[@]}" \
    >"$qt_cache/configure.log" 2>&1 || { tail -30 "$qt_cache/configure.log" >&2; exit 1; }
  say "building Qt $qt_version for Windows (about 45 minutes of two cores; log: $qt_cache/build.log)"
  nice -n 19 cmake --build "$qt_cache/build" -j"$(nproc)" >"$qt_cache/build.log" 2>&1 || {
    tail -30 "$qt_cache/build.log" >&2; exit 1; }
  cmake --install "$qt_cache/build" >"$qt_cache/install.log" 2>&1 || { tail -30 "$qt_cache/install.log" >&2; exit 1; }
  say "Qt for Windows installed in $qt_prefix after $(elapsed)"
fi
say "Qt for Windows: $qt_prefix"
