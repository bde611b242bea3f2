#!/usr/bin/env bash
# Writes the PDF test documents in src/extract/testdata from the flat OpenDocument
# files beside them with LibreOffice (Debian's libreoffice-writer-nogui, with
# fonts-noto-cjk for the Korean and Japanese text). Run by hand when a source changes;
# the tests read the PDFs it wrote.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
command -v soffice >/dev/null || { echo "make-pdf-testdata: LibreOffice (soffice) is not installed" >&2; exit 2; }
data=$top/src/extract/testdata
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
soffice -env:UserInstallation=file://"$profile" --headless --convert-to pdf --outdir "$data" \
  "$data/lo_pdf.fodt" "$data/lo_korean.fodt"
