#!/usr/bin/env bash
# The installed engine: cmake --install of the build into a fresh prefix must
# give the library (position-independent), every public header under
# include/morva/ in engine/'s layout, the run-time files under share/morva/,
# and headers that each compile on their own with only -I <prefix>/include and
# the dependencies' flags, pedantic warnings as errors.
#   InstalledHeadersTest.sh BUILD_DIR
set -u
BUILD=$(cd "$1" && pwd)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d /tmp/morva-headers.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
P=$WORK/prefix
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Headers the engine's sources share among themselves and a program never
# needs; everything else below engine/ is installed.
INTERNAL="gui/WidgetInput.h
render/image/JpegHuffman.h
render/image/JpegIdct.h
render/image/JpegPixels.h"

cmake --install "$BUILD" --prefix "$P" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log"; exit 1; }

# The layout.
expected=$(cd "$ROOT/engine" && find . -name '*.h' | sed 's|^\./||' | grep -vxF "$INTERNAL" | sort)
installed=$(cd "$P/include/morva" && find . -type f | sed 's|^\./||' | sort)
missing=$(comm -23 <(echo "$expected") <(echo "$installed"))
extra=$(comm -13 <(echo "$expected") <(echo "$installed"))
[ -z "$missing" ] || fail "headers not installed:" $missing
[ -z "$extra" ] || fail "installed files that are not public headers:" $extra
for h in $INTERNAL; do [ -e "$ROOT/engine/$h" ] || fail "internal header $h no longer exists"; done
[ -f "$P/lib/libmorva.a" ] || fail "no lib/libmorva.a"
shaders=$(cd "$ROOT/shaders" && ls)
[ "$(echo "$shaders" | wc -l)" -eq 26 ] || fail "the source tree has $(echo "$shaders" | wc -l) shaders, not 26"
[ "$(cd "$P/share/morva/shaders" 2>/dev/null && ls)" = "$shaders" ] || fail "share/morva/shaders differs from shaders/"
cmp -s "$ROOT/Data/Font/font.tga" "$P/share/morva/Data/Font/font.tga" || fail "share/morva/Data/Font/font.tga missing or different"
for f in MorvaConfig.cmake MorvaConfigVersion.cmake MorvaTargets.cmake; do
  [ -f "$P/lib/cmake/Morva/$f" ] || fail "no lib/cmake/Morva/$f"
done

# pkg-config: flags for <morva/...> only, and the data folder.
export PKG_CONFIG_PATH=$P/lib/pkgconfig
cflags=$(pkg-config --cflags morva) || fail "pkg-config does not know morva"
case " $cflags " in *" -I$P/include "*) ;; *) fail "pkg-config --cflags morva lacks -I$P/include: $cflags";; esac
case "$cflags" in *"include/morva"*) fail "pkg-config --cflags morva puts include/morva on the path: $cflags";; esac
[ "$(pkg-config --variable=datadir morva)" = "$P/share/morva" ] || fail "datadir is $(pkg-config --variable=datadir morva)"

# Position-independent: the whole library links into a shared object.
g++ -shared -o "$WORK/libwhole.so" -Wl,--whole-archive "$P/lib/libmorva.a" -Wl,--no-whole-archive \
  >"$WORK/shared.log" 2>&1 || { fail "libmorva.a does not link into a shared object:"; head -5 "$WORK/shared.log"; }

# Every header first in a translation unit of its own, then all of them in one
# (which also catches two headers defining the same thing).
FLAGS="-std=c++17 -Wall -Wextra -Wpedantic -Werror $cflags"
headers=$(cd "$P/include" && find morva -name '*.h' | sort)
i=0
for h in $headers; do
  i=$((i + 1))
  echo "#include <$h>" >"$WORK/tu$i.cpp"
  echo "$h" >"$WORK/tu$i.name"
done
seq "$i" | xargs -P "$(nproc 2>/dev/null || echo 2)" -I{} sh -c \
  "g++ $FLAGS -fsyntax-only '$WORK/tu{}.cpp' >'$WORK/tu{}.log' 2>&1 || touch '$WORK/tu{}.failed'"
for n in $(seq "$i"); do
  if [ -e "$WORK/tu$n.failed" ]; then
    fail "$(cat "$WORK/tu$n.name") does not compile on its own:"
    head -8 "$WORK/tu$n.log"
  fi
done
for h in $headers; do echo "#include <$h>"; done >"$WORK/all.cpp"
g++ $FLAGS -c "$WORK/all.cpp" -o "$WORK/all.o" >"$WORK/all.log" 2>&1 || { fail "the headers together do not compile:"; head -8 "$WORK/all.log"; }

echo "$i installed headers checked, $failures failed"
[ "$failures" -eq 0 ]
