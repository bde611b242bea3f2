# Shared settings of the build and test scripts (sourced, not run).
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${CORVAN_BUILD_ROOT:-$top/build}
export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree=d;mshtml=d"
export CCACHE_DIR=${CCACHE_DIR:-$out/ccache}
# Paths relative to the checkout and no working folder in the hash, so that other
# checkouts sharing CCACHE_DIR hit the same cache entries.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
jobs=$(nproc 2>/dev/null || echo 2)

# The clang tree every fuzz script shares (libFuzzer with address and undefined-
# behaviour sanitizers); configured once, whichever script comes first.
fuzz_tree=$out/fuzz
configure_fuzz_tree() {
  [ -f "$fuzz_tree/build.ninja" ] && return 0
  local flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  cmake -S "$top" -B "$fuzz_tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVAN_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
}
