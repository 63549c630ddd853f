#!/usr/bin/env bash
# Builds the Debian package (cpack -G DEB) into a temporary folder, unpacks it there with dpkg-deb
# and checks it: every program runs --version from the unpacked tree and finds its data there;
# the file list holds the programs, entries, icons, MIME type, manual pages and the user guide,
# which Help opens from the unpacked tree; the control file
# names the package's dependencies and recommendations; the post-install script tells about the
# serial ports' group.
#   package_test.sh BUILD_DIR "PROGRAM;PROGRAM..." VERSION
set -uo pipefail
build=$1 version=$3
IFS=';' read -r -a programs <<<"$2"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vorn_package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
built() { local p; for p in "${programs[@]}"; do [[ $p == "$1" ]] && return 0; done; return 1; }

# cpack runs the build's install script, which writes its list of installed files into the build
# folder; a copy of the script and of the package settings that writes the list into the
# temporary folder leaves the build folder as it was.
mkdir -p "$tmp/project"
sed "s|file(WRITE \"$build/|file(WRITE \"$tmp/project/|" "$build/cmake_install.cmake" >"$tmp/project/cmake_install.cmake"
sed "s|^set(CPACK_INSTALL_CMAKE_PROJECTS \"$build;|set(CPACK_INSTALL_CMAKE_PROJECTS \"$tmp/project;|" \
  "$build/CPackConfig.cmake" >"$tmp/CPackConfig.cmake"
if ! (cd "$tmp" && cpack -G DEB --config "$tmp/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1); then
  cat "$tmp/cpack.log"
  echo "FAIL: cpack -G DEB"
  exit 1
fi
debs=("$tmp"/out/*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || { echo "FAIL: cpack made no single .deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}
[[ $(basename "$deb") == vornlog_${version}_*.deb ]] || fail "package file name $(basename "$deb")"

dpkg-deb -x "$deb" "$tmp/root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
dpkg-deb -e "$deb" "$tmp/control" || { echo "FAIL: dpkg-deb -e"; exit 1; }

# The file list.
listed=$(dpkg-deb -c "$deb" | awk '{print $NF}')
has() { grep -qxF "./usr/$1" <<<"$listed" || fail "the package lacks /usr/$1"; }
for p in "${programs[@]}"; do
  has "bin/$p"
  has "share/man/man1/$p.1"
done
built VornTerm && has share/vornlog/ainputs.txt
if [[ -f $build/bin/guide/index.html ]]; then
  has share/vornlog/guide/index.html
  for shot in "$build"/bin/guide/shots/*.png; do
    [[ -f $shot ]] && has "share/vornlog/guide/shots/$(basename "$shot")"
  done
fi
built VornData && has share/mime/packages/vornlog.xml
for entry in VornTerm:vornterm VornData:vorndata glyphwin:glyphwin; do
  built "${entry%%:*}" || continue
  icon=${entry#*:}
  has "share/applications/vornlog-$icon.desktop"
  has "share/icons/hicolor/48x48/apps/$icon.png"
  has "share/icons/hicolor/scalable/apps/$icon.svg"
done
grep -v '^\./usr/' <<<"$listed" | grep -qv '^\./$' && fail "files outside /usr: $(grep -v '^\./usr/' <<<"$listed" | grep -v '^\./$')"

# The programs run from the unpacked tree.
for p in "${programs[@]}"; do
  out=$(cd "$tmp" && timeout 60 "$tmp/root/usr/bin/$p" --version 2>&1) || fail "$p --version: exit status $?"
  [[ $out == "$p $version" ]] || fail "unpacked $p --version printed \"$out\""
done
if built VornData; then
  printf '2008:03:05 14:07:09;temp=;-90.40\n2008:03:05 14:08:09;temp=;-91.10\n' >"$tmp/small.adc"
  (cd "$tmp" && timeout 120 "$tmp/root/usr/bin/VornData" small.adc --export-csv "$tmp/small.csv") \
    || fail "unpacked VornData: exit status $?"
  [[ -s $tmp/small.csv ]] || fail "unpacked VornData exported nothing"
fi

# Help opens the guide of the unpacked tree (the URL handed to the desktop from usr/bin).
if [[ -f $build/bin/guide/index.html && -x $build/guide/help_open_test ]]; then
  VORN_INSTALLED_PREFIX=$tmp/root/usr "$build/guide/help_open_test" --gtest_filter='InstalledGuide.*' >"$tmp/help.log" 2>&1 \
    && grep -q '\[  PASSED  \] 1 test' "$tmp/help.log" || { cat "$tmp/help.log"; fail "Help does not open the packaged guide"; }
fi

# The control file.
control=$tmp/control/control
field() { sed -n "s/^$1: //p" "$control"; }
[[ $(field Package) == vornlog ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
depends=$(field Depends)
[[ $depends == *libc6* ]] || fail "Depends lacks libc6: $depends"
[[ $depends == *libstdc++6* ]] || fail "Depends lacks libstdc++6: $depends"
if built VornTerm || built VornData || built glyphwin; then
  for lib in libqt6core6 libqt6gui6 libqt6widgets6; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
  done
fi
built VornData && { [[ $depends == *libqt6printsupport6* ]] || fail "Depends lacks libqt6printsupport6: $depends"; }
recommends=$(field Recommends)
for tool in gcc-avr binutils-avr avr-libc; do
  [[ $recommends == *"$tool"* ]] || fail "Recommends lacks $tool: $recommends"
done
postinst=$tmp/control/postinst
[[ -x $postinst ]] || fail "no executable postinst"
grep -q dialout "$postinst" || fail "postinst does not name the dialout group"

((status == 0)) && echo "$(basename "$deb"): all checks passed; Depends: $depends; Recommends: $recommends"
exit $status
