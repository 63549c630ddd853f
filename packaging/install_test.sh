#!/usr/bin/env bash
# Installs the build into a temporary prefix, as `cmake --install BUILD --prefix PREFIX` does, and
# checks what arrived there: exactly the programs, the data file, the user guide, the menu entries,
# icons, MIME type and manual pages; Help opens the installed guide; every program answers --version; the entries validate, the pages format
# without warnings, and VornData run from the prefix reads a data file.
#   install_test.sh BUILD_DIR SOURCE_DIR "PROGRAM;PROGRAM..." VERSION
set -uo pipefail
build=$1 source=$2 version=$4
IFS=';' read -r -a programs <<<"$3"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vorn_install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
status=0
fail() { echo "FAIL: $*"; status=1; }
built() { local p; for p in "${programs[@]}"; do [[ $p == "$1" ]] && return 0; done; return 1; }

# `cmake --install` runs the build's install script and writes its list of installed files into the
# build folder; a copy of the script that writes the list into the temporary folder leaves the
# build folder as it was.
sed "s|file(WRITE \"$build/|file(WRITE \"$tmp/|" "$build/cmake_install.cmake" >"$tmp/cmake_install.cmake"
if ! (cd "$tmp" && cmake -DCMAKE_INSTALL_PREFIX="$prefix" -P "$tmp/cmake_install.cmake" >"$tmp/install.log" 2>&1); then
  cat "$tmp/install.log"
  echo "FAIL: install"
  exit 1
fi

# Nothing outside the prefix, nothing but what belongs there.
while read -r path; do
  [[ $path == "$prefix"/* ]] || fail "installed outside the prefix: $path"
done <"$tmp/install_manifest.txt"
expected=()
for p in "${programs[@]}"; do
  expected+=("bin/$p" "share/man/man1/$p.1")
done
built VornTerm && expected+=("share/vornlog/ainputs.txt")
# The user guide and its pictures, when the build made it.
guide=0
if [[ -f $build/bin/guide/index.html ]]; then
  guide=1
  expected+=("share/vornlog/guide/index.html")
  for shot in "$source"/guide/shots/*.png; do
    [[ -f $shot ]] && expected+=("share/vornlog/guide/shots/$(basename "$shot")")
  done
fi
built VornData && expected+=("share/mime/packages/vornlog.xml")
for entry in VornTerm:vornterm VornData:vorndata glyphwin:glyphwin; do
  built "${entry%%:*}" || continue
  icon=${entry#*:}
  expected+=("share/applications/vornlog-$icon.desktop" "share/icons/hicolor/48x48/apps/$icon.png"
             "share/icons/hicolor/scalable/apps/$icon.svg")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) \
  || fail "installed files differ from the list above (< expected, > installed)"

# Every program answers --version from the prefix.
for p in "${programs[@]}"; do
  out=$(cd "$tmp" && timeout 60 "$prefix/bin/$p" --version 2>&1) || fail "$p --version: exit status $?"
  [[ $out == "$p $version" ]] || fail "$p --version printed \"$out\""
  help=$(cd "$tmp" && timeout 60 "$prefix/bin/$p" --help 2>&1) || fail "$p --help: exit status $?"
  [[ $help == *"$p"* ]] || fail "$p --help does not name the program"
done

# The manual pages format without a warning.
for p in "${programs[@]}"; do
  page=$prefix/share/man/man1/$p.1
  [[ -f $page ]] || continue
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 MAN_DISABLE_SECCOMP=1 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$p.1: $warnings"
  grep -q "VornLog $version" "$page" || fail "$p.1 does not carry the version"
done

# Menu entries: valid, naming an installed program and icons that are there.
for desktop in "$prefix"/share/applications/*.desktop; do
  [[ -f $desktop ]] || continue
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate $desktop: $out"
  [[ -z $out ]] || fail "desktop-file-validate $desktop: $out"
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [[ -x $prefix/bin/$exec ]] || fail "$desktop starts $exec, which is not installed"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  png=$prefix/share/icons/hicolor/48x48/apps/$icon.png
  size=$(od -An -tx1 -j16 -N8 "$png" 2>/dev/null | tr -d ' \n')
  [[ $size == 0000003000000030 ]] || fail "$png is not a 48x48 PNG ($size)"
  xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" || fail "$icon.svg is not well-formed"
done

if built VornData; then
  # The MIME type maps *.adc to the type VornData's entry opens.
  cp -r "$prefix/share/mime" "$tmp/mime"
  update-mime-database "$tmp/mime" >/dev/null 2>&1 || fail "update-mime-database rejects vornlog.xml"
  grep -q '^[0-9]*:application/x-vornlog-adc:\*\.adc$' "$tmp/mime/globs2" || fail "no *.adc glob in globs2"
  grep -q '^MimeType=application/x-vornlog-adc;$' "$prefix/share/applications/vornlog-vorndata.desktop" \
    || fail "VornData's entry does not open application/x-vornlog-adc"
  # VornData from the prefix reads a data file and exports it.
  (cd "$tmp" && timeout 120 "$prefix/bin/VornData" "$source/viewer/examples/vornlog.adc" --export-csv "$tmp/out.csv") \
    || fail "VornData from the prefix: exit status $?"
  [[ $(wc -l <"$tmp/out.csv" 2>/dev/null || echo 0) -gt 1 ]] || fail "VornData from the prefix exported no lines"
fi

if built VornTerm; then
  cmp -s "$prefix/share/vornlog/ainputs.txt" "$source/terminal/inputs/ainputs.txt" \
    || fail "share/vornlog/ainputs.txt is not the wiring options file"
fi

if ((guide)); then
  # The installed guide shows every picture it names, and Help opens that file: the help test,
  # given the prefix, checks the URL handed to the desktop from PREFIX/bin.
  page=$prefix/share/vornlog/guide/index.html
  while read -r src; do
    [[ -f $prefix/share/vornlog/guide/$src ]] || fail "the installed guide shows $src, which is not installed"
  done < <(grep -o '<img src="[^"]*"' "$page" | sed 's/<img src="//; s/"$//')
  if [[ -x $build/guide/help_open_test ]]; then
    VORN_INSTALLED_PREFIX=$prefix "$build/guide/help_open_test" --gtest_filter='InstalledGuide.*' >"$tmp/help.log" 2>&1 \
      && grep -q '\[  PASSED  \] 1 test' "$tmp/help.log" || { cat "$tmp/help.log"; fail "Help does not open the installed guide"; }
  fi
fi

((status == 0)) && echo "installed ${#programs[@]} programs into a temporary prefix: all checks passed"
exit $status
