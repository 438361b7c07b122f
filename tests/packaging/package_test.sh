#!/usr/bin/env bash
# The Debian package as a user's machine gets it, and an installed tree run
# from where it was installed:
#   - the package is built (cpack) and lintian finds no error in it;
#   - its desktop entry and AppStream metadata validate;
#   - it holds both programs, the workers, the entry, the icons, the metadata
#     and the man pages;
#   - every shared library its binaries need belongs to a package named in
#     its Depends or one of their dependencies (this machine has every -dev
#     package, so only this shows what a user's machine would lack);
#   - `cmake --install` into a temporary prefix gives a program that starts
#     there and shows its window, and a tessavo-say that finds its workers.
# Usage: package_test.sh BUILD-FOLDER
set -uo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/tessavo_*_amd64.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no tessavo_<version>_amd64.deb"; exit 1; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1
if grep -q '^E:' "$work/lintian.log"; then fail "lintian:"; cat "$work/lintian.log"; fi

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/io.github.tessavo.Tessavo.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/io.github.tessavo.Tessavo.metainfo.xml" >/dev/null ||
  fail "AppStream metadata"

for path in usr/bin/tessavo usr/bin/tessavo-say usr/libexec/tessavo/tessavo-espeak-worker \
  usr/libexec/tessavo/tessavo-flite-worker usr/libexec/tessavo/mandarin.table usr/libexec/tessavo/cantonese.table \
  usr/share/locale/zh_CN/LC_MESSAGES/tessavo.mo usr/share/applications/io.github.tessavo.Tessavo.desktop \
  usr/share/metainfo/io.github.tessavo.Tessavo.metainfo.xml usr/share/man/man1/tessavo.1.gz \
  usr/share/man/man1/tessavo-say.1.gz usr/share/doc/tessavo/copyright; do
  [ -e "$work/root/$path" ] || fail "the package lacks /$path"
done
for size in 16 22 24 32 48 64 128 256; do
  [ -e "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/io.github.tessavo.Tessavo.png" ] ||
    fail "the package lacks the ${size} px icon"
done

# The packages a user's machine gets with this one: its Depends and all that they depend on.
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*)//; s/|.*//; s/ //g' | grep -v '^$')
# shellcheck disable=SC2086
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces --no-enhances \
  $depends 2>/dev/null | sed -n 's/^ *\(Pre\)\?Depends: <\?\([^>]*\)>\?$/\2/p; s/^\([a-z0-9][^ ]*\)$/\1/p' |
  sed 's/:.*//' | sort -u >"$work/closure"
# What the binaries link, and the libraries the programs load when they are first wanted: SDL for a sound,
# libsndfile for a sound file, libsoxr for one of another rate, libzip for a book or an office document,
# libxml2 and cmark for a marked-up document, uchardet for an encoding to guess.
libraries=$( (for binary in $(find "$work/root" -type f -perm -u+x); do
  file -b "$binary" | grep -q '^ELF' && ldd "$binary" | awk '/=> \// {print $3}'
done; for loaded in libSDL2-2.0.so.0 libsndfile.so.1 libsoxr.so.0 libzip.so.4 libxml2.so.2 libcmark.so.0.30.2 \
  libuchardet.so.0; do
  ldconfig -p | awk -v name="$loaded" '$1 == name {print $NF; exit}'
done) | sort -u)
for library in $libraries; do
  case $library in "$work/root/"*) continue ;; esac  # the package's own
  owner=$(dpkg -S "$(realpath "$library")" 2>/dev/null | head -n 1 | cut -d: -f1)
  [ -n "$owner" ] || owner=$(dpkg -S "$library" 2>/dev/null | head -n 1 | cut -d: -f1)
  [ -n "$owner" ] || { fail "the programs need $library, which no package holds"; continue; }
  grep -qx "$owner" "$work/closure" || fail "the programs need $library from $owner, which Depends does not bring"
done

echo "$(wc -w <<<"$libraries") libraries checked against the $(wc -l <"$work/closure") packages Depends brings"
# espeak-ng's worker loads the package's stand-in for pcaudiolib, from beside itself, and not the sound servers'
# libraries that pcaudiolib would bring.
worker_libraries=$(ldd "$work/root/usr/libexec/tessavo/tessavo-espeak-worker")
grep -q "libpcaudio.so.0 => $work/root/usr/libexec/tessavo/libpcaudio.so.0" <<<"$worker_libraries" ||
  fail "the packaged espeak-ng worker does not load the package's libpcaudio.so.0: $worker_libraries"
! grep -q "libpulse\|libasound" <<<"$worker_libraries" || fail "the espeak-ng worker loads a sound server's library"

# Installed into a prefix of its own, started from there.
cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install"
voices=$("$work/prefix/bin/tessavo-say" --list-voices 2>&1)
grep -q "(flite)" <<<"$voices" && grep -q "English (America)" <<<"$voices" ||
  fail "the installed tessavo-say finds no workers: $voices"
# ... speaks a Chinese user's language ...
help=$(LANG=zh_CN.UTF-8 LC_ALL= LANGUAGE= "$work/prefix/bin/tessavo-say" --help)
[[ $help == 用法：tessavo-say* ]] || fail "the installed tessavo-say does not find its Chinese catalogue"
# ... and its espeak-ng worker reads Mandarin with the installed table: 银行 as yin2hang2.
bank=$("$work/prefix/bin/tessavo-say" --phonemes --voice "Chinese (Mandarin, latin as Pinyin)" -t 银行 2>&1)
[ "$bank" = "$(espeak-ng -q -x -v cmn-latn-pinyin yin2hang2 | sed 's/^ *//')" ] ||
  fail "the installed worker does not read Mandarin with its table: $bank"
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" sh -c "
  '$work/prefix/bin/tessavo' >'$work/program.log' 2>&1 & program=\$!
  for i in \$(seq 100); do xdotool search --onlyvisible --name '^Tessavo文本转语音\$' >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool search --onlyvisible --name '^Tessavo文本转语音\$' >/dev/null 2>&1; shown=\$?
  kill \$program; exit \$shown" || fail "the installed program shows no window"

[ "$failures" -eq 0 ] && echo "the package and the installed tree are whole"
exit "$failures"
