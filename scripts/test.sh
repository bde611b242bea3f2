#!/usr/bin/env bash
# The test command: sets up what is missing, builds both trees and runs every test,
# natively and then as Windows executables under Wine. Exits non-zero on any failure.
set -uo pipefail
source "$(dirname "$0")/env.sh"
start=$(date +%s)
stamp() { echo "[test $(( $(date +%s) - start ))s] $*"; }

bash "$top/scripts/setup.sh" || exit 2
stamp "building"
bash "$top/scripts/build.sh" all || { echo "build failed" >&2; exit 1; }

failed=0
stamp "style checks"
bash "$top/scripts/check-format.sh" || failed=1
bash "$top/scripts/check-layers.sh" || failed=1
bash "$top/scripts/thread-safety.sh" || failed=1

stamp "native tests"
(cd "$out/linux" && ctest --output-on-failure -j "$jobs") || failed=1

stamp "Windows tests under Wine"
# One persistent wineserver per phase: each test program then starts in a
# fraction of a second instead of several.
wineserver -p
wine cmd /c exit >/dev/null 2>&1
(cd "$out/windows" && ctest --output-on-failure -j "$jobs" -LE display) || failed=1
# The desktop Wine made without a display keeps drawing nowhere while its server
# lives; the display phase starts a server of its own inside the X display.
wineserver -k 2>/dev/null
wineserver -w
if (cd "$out/windows" && ctest -N -L display | grep -q 'Total Tests: [1-9]'); then
  (cd "$out/windows" && xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c \
     'wineserver -p; wine cmd /c exit >/dev/null 2>&1; ctest --output-on-failure -L display; rc=$?; wineserver -k; exit $rc') \
     || failed=1
fi

if [ $failed -ne 0 ]; then stamp "FAILED"; exit 1; fi
stamp "all tests passed"
