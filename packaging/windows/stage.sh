# The programs as a Windows user gets them, for scripts/windows.sh --gui and --package (sourced
# after the build, with build, root, qt_prefix, package, say and elapsed set and the wine prefix
# ready):
#   1. build-win/stage/: the installed tree (bin\ and share\vornlog\), with the Qt DLLs, the Qt
#      plugins the programs load (platforms, styles, image formats, print support) and mingw's
#      runtime DLLs beside the programs, each DLL copied when a program or plugin imports it;
#   2. a smoke test under wine with the offscreen platform: VornData exports a PNG of an example,
#      and VornTerm's window (vornterm_smoke) loads the listing from vornsim over the COM port
#      (VORN_TEST_COM) into its grid, and fails on a port where no board answers;
#   3. with --package, VornLog-VERSION-windows-x64.zip and VornLog-VERSION-setup.exe (NSIS), the
#      installer tried under wine: installed silently, checked, uninstalled.
stage=$build/stage
rm -rf "$stage"
say "installing into $stage"
cmake --install "$build" --prefix "$stage" --strip >"$build/install.log" 2>&1 || { cat "$build/install.log" >&2; exit 1; }

mingw_runtime=(/usr/lib/gcc/x86_64-w64-mingw32/*-posix /usr/x86_64-w64-mingw32/lib)
# The DLLs a Windows binary imports, by name.
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
# Copies into stage/bin every DLL that $1 imports from Qt or the mingw runtime, and theirs.
deploy_imports() {
  local dll from
  for dll in $(imports "$1"); do
    [[ -f $stage/bin/$dll ]] && continue
    for from in "$qt_prefix/bin" "${mingw_runtime[@]}"; do
      if [[ -f $from/$dll ]]; then
        cp "$from/$dll" "$stage/bin/"
        deploy_imports "$stage/bin/$dll"
        break
      fi
    done
  done
}
plugins=(platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll)
for f in "$qt_prefix"/plugins/imageformats/*.dll "$qt_prefix"/plugins/printsupport/*.dll; do
  [[ -f $f ]] && plugins+=("${f#"$qt_prefix"/plugins/}")
done
for p in "${plugins[@]}"; do
  [[ -f $qt_prefix/plugins/$p ]] || continue
  mkdir -p "$stage/bin/$(dirname "$p")"
  cp "$qt_prefix/plugins/$p" "$stage/bin/$p"
done
for f in "$stage"/bin/*.exe "$stage"/bin/*/*.dll; do
  [[ -f $f ]] && deploy_imports "$f"
done
say "staged: $(cd "$stage/bin" && find . -name '*.exe' -printf '%f ')"

# 2. The smoke test.
if [[ -f $stage/bin/VornData.exe ]]; then
  png=$build/smoke-vorndata.png
  rm -f "$png"
  say "VornData under wine: exporting viewer/examples/vornlog.adc as a PNG"
  # The platform through the environment: VornData reads its own arguments before Qt's.
  QT_QPA_PLATFORM=offscreen wine "$stage/bin/VornData.exe" "$(winepath -w viewer/examples/vornlog.adc)" \
    --export-png "$(winepath -w "$png")" </dev/null >"$build/smoke-vorndata.log" 2>&1 || true
  if [[ ! -s $png ]] || [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') != 89504e470d0a1a0a ]]; then
    echo "windows.sh: VornData wrote no PNG under wine (see $build/smoke-vorndata.log)" >&2
    exit 1
  fi
  say "VornData wrote $(stat -c %s "$png") bytes of PNG"
else
  say "no VornData in this build: smoke test skipped"
fi

# VornTerm's window against vornsim, then against a pseudo-terminal nobody answers on (a second COM
# port), where it must fail. The smoke program runs beside the staged DLLs and is removed again.
smoke=$build/terminal/app/vornterm_smoke.exe
if [[ -f $stage/bin/VornTerm.exe && -f $smoke ]]; then
  smoke_dir=$root/$build/smoke-vornterm
  rm -rf "$smoke_dir" && mkdir -p "$smoke_dir"
  cp "$smoke" "$stage/bin/"
  smoke_exe=$root/$stage/bin/vornterm_smoke.exe
  say "VornTerm under wine: Load from board on $VORN_TEST_COM"
  (cd "$smoke_dir" && wine "$smoke_exe" --port "$VORN_TEST_COM" -platform offscreen) </dev/null \
    >"$build/smoke-vornterm.log" 2>&1 || {
    rm -f "$stage/bin/vornterm_smoke.exe"
    echo "windows.sh: VornTerm did not load the listing under wine (see $build/smoke-vornterm.log)" >&2
    exit 1
  }
  grep -h "^vornterm_smoke:" "$build/smoke-vornterm.log" || true
  silent_com=COM$(( ${VORN_TEST_COM#COM} + 1 ))
  silent_link=$WINEPREFIX/dosdevices/$(tr '[:upper:]' '[:lower:]' <<<"$silent_com")
  python3 -c 'import os, pty, sys, time
master, slave = pty.openpty()
print(os.ttyname(slave), flush=True)
time.sleep(600)' >"$smoke_dir/silent_pty" &
  silent=$!
  for _ in $(seq 50); do [[ -s $smoke_dir/silent_pty ]] && break; sleep 0.1; done
  ln -sfn "$(cat "$smoke_dir/silent_pty")" "$silent_link"
  say "VornTerm under wine: Load from board on $silent_com, where no board answers (must fail)"
  silent_ok=0
  (cd "$smoke_dir" && wine "$smoke_exe" --port "$silent_com" --wait-ms 8000 -platform offscreen) </dev/null \
    >"$build/smoke-vornterm-silent.log" 2>&1 && silent_ok=1
  kill "$silent" 2>/dev/null || true
  rm -f "$silent_link" "$stage/bin/vornterm_smoke.exe"
  if ((silent_ok)); then
    echo "windows.sh: the VornTerm smoke test passed without a board (see $build/smoke-vornterm-silent.log)" >&2
    exit 1
  fi
  grep -h "^vornterm_smoke:" "$build/smoke-vornterm-silent.log" || true
else
  say "no VornTerm in this build: its smoke test skipped"
fi

# 3. The packages.
if ((package)); then
  version=$(sed -n 's/^project(VornLog VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  out=$(realpath "$build")
  zipfile=$out/VornLog-$version-windows-x64.zip
  setup=$out/VornLog-$version-setup.exe
  rm -f "$zipfile" "$setup"
  say "packing $zipfile"
  (cd "$stage" && zip -qr "$zipfile" .)
  say "making the installer $setup"
  makensis -V2 -DVERSION="$version" -DSTAGE="$(realpath "$stage")" -DOUTFILE="$setup" \
    packaging/windows/vornlog.nsi >"$build/nsis.log" 2>&1 || { cat "$build/nsis.log" >&2; exit 1; }
  # The installer run silently under wine into a folder of the prefix, then its uninstaller: every
  # program is installed, with the .adc association when VornData is in, and all of it goes again.
  target='C:\VornLog-test'
  target_unix=$WINEPREFIX/drive_c/VornLog-test
  wine "$setup" /S /D="$target" </dev/null >/dev/null 2>&1 || { echo "windows.sh: the installer failed under wine" >&2; exit 1; }
  for exe in "$stage"/bin/*.exe; do
    [[ -f $target_unix/bin/$(basename "$exe") ]] || { echo "windows.sh: the installer left out $(basename "$exe")" >&2; exit 1; }
  done
  if [[ -f $stage/bin/VornData.exe ]]; then
    wine reg query 'HKCR\.adc' </dev/null 2>/dev/null | grep -q VornLog.DataFile || {
      echo "windows.sh: the installer did not tie .adc files to VornData" >&2; exit 1; }
  fi
  # The data files, and a Start-menu entry per windowed program.
  [[ -f $target_unix/share/vornlog/ainputs.txt ]] || { echo "windows.sh: the installer left out ainputs.txt" >&2; exit 1; }
  for program in VornTerm VornData glyphwin; do
    [[ -f $stage/bin/$program.exe ]] || continue
    find "$WINEPREFIX/drive_c" -path "*/Programs/VornLog/$program.lnk" | grep -q . || {
      echo "windows.sh: the installer made no Start-menu entry for $program" >&2; exit 1; }
  done
  wine "$target\uninstall.exe" /S _?="$target" </dev/null >/dev/null 2>&1 || true
  [[ ! -e $target_unix/bin ]] || { echo "windows.sh: the uninstaller left $target_unix/bin" >&2; exit 1; }
  rm -rf "$target_unix"  # the uninstaller itself, kept while it ran in place
  say "packages after $(elapsed): $(basename "$zipfile") $(basename "$setup") (installed and removed under wine)"
fi
