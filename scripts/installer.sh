#!/usr/bin/env bash
# Builds the Windows installer: scripts/installer.sh [--no-build] [--exe PROGRAM] [OUTPUT.exe]
#   default output: build/windows/installer/CorvanSearch-0.1.1.0-setup.exe
# It builds CorvanSearch.exe (unless --no-build) and packs it with NSIS (makensis,
# Debian package nsis). The product configuration the installer writes into the
# user's settings key comes from the packaging environment, never from the source
# tree; a variable left unset writes nothing (the program then does without it):
#   CORVAN_UPDATE_SERVER        https://host
#   CORVAN_UPDATE_PAGE_PREFIX   https://host/utilities/
#   CORVAN_USAGE_SERVER         https://host
#   CORVAN_USAGE_MEASUREMENT_ID G- and 10 upper-case letters and digits
#   CORVAN_USAGE_API_SECRET     22 letters, digits, _ and -
# A value of the wrong form stops the build (the program would ignore it).
set -euo pipefail
source "$(dirname "$0")/env.sh"
build=1
exe=$out/windows/bin/CorvanSearch.exe
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0; shift ;;
    --exe) exe=$2; build=0; shift 2 ;;
    *) break ;;
  esac
done
output=${1:-$out/windows/installer/CorvanSearch-0.1.1.0-setup.exe}

command -v makensis >/dev/null || bash "$top/scripts/setup.sh" >/dev/null
if [ $build -eq 1 ]; then bash "$top/scripts/build.sh" windows CorvanSearch; fi
[ -f "$exe" ] || { echo "installer: $exe is missing (build the windows tree first)" >&2; exit 2; }
exe=$(realpath "$exe")
output=$(realpath -m "$output")

host='[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*'
declare -A forms=(
  [UpdateServer]="^https://$host\$"
  [UpdatePagePrefix]="^https://$host/utilities/\$"
  [UsageServer]="^https://$host\$"
  [UsageMeasurementId]='^G-[A-Z0-9]{10}$'
  [UsageApiSecret]='^[A-Za-z0-9_-]{22}$'
)
declare -A values=(
  [UpdateServer]=${CORVAN_UPDATE_SERVER:-}
  [UpdatePagePrefix]=${CORVAN_UPDATE_PAGE_PREFIX:-}
  [UsageServer]=${CORVAN_USAGE_SERVER:-}
  [UsageMeasurementId]=${CORVAN_USAGE_MEASUREMENT_ID:-}
  [UsageApiSecret]=${CORVAN_USAGE_API_SECRET:-}
)

# The values go into a private file beside the output for makensis to include,
# removed again when this script ends; none of them is echoed.
mkdir -p "$(dirname "$output")"
work=$(mktemp -d "$(dirname "$output")/.installer.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"
config=$work/config.nsh
: > "$config"
for name in UpdateServer UpdatePagePrefix UsageServer UsageMeasurementId UsageApiSecret; do
  value=${values[$name]}
  if [ -z "$value" ]; then
    echo "installer: $name not given; the installed program does without it" >&2
    continue
  fi
  if ! [[ $value =~ ${forms[$name]} ]]; then
    echo "installer: the value given for $name does not have its form" >&2
    exit 2
  fi
  echo "WriteRegStr HKCU \"\${SETTINGS_KEY}\" \"$name\" \"$value\"" >> "$config"
done

# The debugging information stays behind: the installed program is stripped.
x86_64-w64-mingw32-strip -o "$work/CorvanSearch.exe" "$exe"
makensis -V2 -INPUTCHARSET UTF8 -DEXE="$work/CorvanSearch.exe" -DOUTFILE="$output" -DCONFIG="$config" \
  "$top/scripts/installer/CorvanSearch.nsi"
chmod +x "$output"
echo "installer: $output"
