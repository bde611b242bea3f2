#!/usr/bin/env bash
# The main job in one command: builds the `corvan` tool (installing what the native
# build needs), indexes a folder (default: your home folder) and then answers
# queries typed at the prompt until an empty line.
#   scripts/run.sh [FOLDER...]
# The index lives in the tool's own folder in your user data; run it again to bring
# the index up to date (unchanged files are not read again).
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$top/scripts/setup.sh" --native
bash "$top/scripts/build.sh" linux corvan >/dev/null
corvan=$out/linux/bin/corvan
if [ $# -eq 0 ]; then set -- "$HOME"; fi
"$corvan" index "$@"
echo
"$corvan" search --interactive
