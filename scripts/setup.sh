#!/usr/bin/env bash
# One-time (and idempotent) set-up for both build trees:
#   - Debian packages for the native build, the Windows cross build and Wine,
#   - sources of libdeflate, LZ4, ICU, qpdf, zlib and libjpeg-turbo for the Windows
#     build (private apt state),
#   - a fresh Wine prefix with fonts registered and Windows 10 reported.
# Everything this script makes lives under build/ in the repository.
#   scripts/setup.sh            everything both trees and their tests need
#   scripts/setup.sh --native   only what the native build needs (no Windows tools, no Wine)
set -euo pipefail
native_only=0
[ "${1:-}" = "--native" ] && native_only=1
top=$(cd "$(dirname "$0")/.." && pwd)
out=${CORVAN_BUILD_ROOT:-$top/build}
mkdir -p "$out"
stamp() { echo "[setup] $*"; }

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then sudo_cmd=(sudo); else
    echo "setup: needs root (or sudo) to install packages" >&2; exit 2; fi
fi

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libdeflate-dev liblz4-dev libicu-dev icu-devtools libqpdf-dev poppler-data
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang clang-format
)
if [ $native_only -eq 0 ]; then
  packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
             wine wine64 fonts-wine fonts-noto-cjk xvfb xauth dpkg-dev imagemagick nsis)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  stamp "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  stamp "packages present"
fi

if [ $native_only -eq 1 ]; then
  stamp "done (native build only)"
  exit 0
fi

# Dependency sources for the Windows build, fetched once through a private apt state
# so the system's apt configuration stays untouched.
deps=$out/deps
sources=(libdeflate lz4 icu qpdf zlib libjpeg-turbo)
have_src() { compgen -G "$deps/src/$1-[0-9]*/" >/dev/null; }
missing_src=()
for s in "${sources[@]}"; do have_src "$s" || missing_src+=("$s"); done
if [ ${#missing_src[@]} -gt 0 ]; then
  stamp "fetching dependency sources: ${missing_src[*]}"
  mkdir -p "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial" "$deps/src"
  src_list=$deps/apt/src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src_list"
    list_opt=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$deps/apt/parts")
    mkdir -p "$deps/apt/parts"; cp "$src_list" "$deps/apt/parts/debian.sources"
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$deps/apt/src.list"
    list_opt=(-o Dir::Etc::SourceList="$deps/apt/src.list" -o Dir::Etc::SourceParts=/nonexistent)
  fi
  apt_opt=("${list_opt[@]}" -o Dir::State::Lists="$deps/apt/lists" -o Dir::Cache="$deps/apt/cache")
  apt-get "${apt_opt[@]}" update -qq
  # Each source on its own; when the newest version's files are not on the mirror,
  # the older versions it lists are tried in turn.
  for s in "${missing_src[@]}"; do
    fetched=0
    for version in "" $(apt-cache "${apt_opt[@]}" showsrc "$s" | sed -n 's/^Version: //p'); do
      wanted=$s${version:+=$version}
      if (cd "$deps/src" && apt-get "${apt_opt[@]}" -o APT::Sandbox::User="$(id -un)" source -qq "$wanted" >/dev/null 2>&1) \
         && have_src "$s"; then fetched=1; break; fi
    done
    [ $fetched -eq 1 ] || { echo "setup: could not fetch the source of $s" >&2; exit 2; }
  done
fi
stamp "dependency sources in $deps/src"

# A fresh Wine prefix: Tahoma registered (DirectWrite draws nothing for unregistered
# families), Windows 10 reported and windows left unmanaged.
export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree=d;mshtml=d"
if [ ! -f "$WINEPREFIX/.corvan-ready" ]; then
  stamp "creating Wine prefix"
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
  wine reg add "$key" /v 'Tahoma (TrueType)' /t REG_SZ /d 'Z:\usr\share\wine\fonts\tahoma.ttf' /f >/dev/null 2>&1
  wine reg add "$key" /v 'Tahoma Bold (TrueType)' /t REG_SZ /d 'Z:\usr\share\wine\fonts\tahomabd.ttf' /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win10 /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.corvan-ready"
fi
# Windows unmanaged by an X window manager (there is none under Xvfb): hiding a
# managed window makes Wine wait two seconds for a manager that never answers.
if [ ! -f "$WINEPREFIX/.corvan-unmanaged" ]; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.corvan-unmanaged"
fi
stamp "done"
