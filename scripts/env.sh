# Shared settings of the build and test scripts (sourced, not run).
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${CORVAN_BUILD_ROOT:-$top/build}
export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree=d;mshtml=d"
export CCACHE_DIR=${CCACHE_DIR:-$out/ccache}
jobs=$(nproc 2>/dev/null || echo 2)
