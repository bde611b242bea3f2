#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a library it does not link: one
# above it in the link graph, or a sibling beside it (search and extract, widget and
# the engine). The table below is the graph of the CMakeLists, one unit per library;
# a folder that holds more than one library is split by file name. Tests, their
# support headers and the fuzz targets may also use the test helpers.
#
#   scripts/check-layers.sh            check every tracked file under src/
#   scripts/check-layers.sh FILE...    check only these files
set -euo pipefail
cd "$(dirname "$0")/.."

# unit, the units it links directly, its files (an extended regex on the path; the
# first row that matches wins)
read -r -d '' layers <<'EOF' || true
base             -                                              ^src/base/
platform         base                                           ^src/platform/
testing          platform                                       ^src/testing/
text             platform                                       ^src/text/
index            text,platform                                  ^src/index/
search           index                                          ^src/search/
extract          platform                                       ^src/extract/
indexer          index,extract                                  ^src/indexer/
cli              indexer,search,extract                         ^src/cli/
widget_testing   widget                                         ^src/widget/testing/
widget_rules     widget                                         ^src/widget/win32/(message_translation|text_geometry)[._]
widget_demo      widget_win32,kit                               ^src/widget/win32/demo/
widget_kit_test  widget_win32,kit                               ^src/widget/win32/controls_display_test
widget_win32     widget,widget_rules                            ^src/widget/win32/
widget           base                                           ^src/widget/
kit              widget,base                                    ^src/kit/
app_core         kit,base                                       ^src/app/(messages|message_|settings|posix/|win32/(executable_path|system_language|settings_registry_test))
app_e2e_test     kit,widget_win32                               ^src/app/win32/program_e2e_test
app_win32        program,ui,ui_win32,ui_views,widget_win32      ^src/app/win32/
program          app_core,indexer,kit,widget                    ^src/app/
ui_views_demo    ui_views,widget_win32,kit                      ^src/ui/win32/views_demo
ui_views_win32   ui_views,widget_win32                          ^src/ui/win32/folder_picker
ui_views         widget,app_core,search,extract                 ^src/ui/(document_dialog|extension_dialog|folder_list|preview_view|settings_dialog|views_test_support|posix/)
ui_demo          ui,widget_win32                                ^src/ui/win32/search_window_demo
ui_win32         ui,kit                                         ^src/ui/win32/
ui               widget,search,index,indexer,app_core,ui_views  ^src/ui/
EOF

# Test helpers, which every test executable links: tests, their support files, the
# fuzz targets and other helpers may include them.
test_only="testing widget_testing"
test_file='(_test\.cpp|_test_support\.h|/test_support\.h|/test_environment\.cpp|/dwrite_contract_engine\.cpp|/fuzz/)'

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h')
fi

# Every quoted include of a file, as "file:line:header".
{ grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${files[@]}" /dev/null || true; } |
  sed -E 's/^([^:]*):([0-9]+):.*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1:\2:\3/' |
  awk -F: -v layers="$layers" -v testOnly="$test_only" -v testFile="$test_file" '
    BEGIN {
      n = split(layers, rows, "\n")
      for (i = 1; i <= n; i++) {
        if (rows[i] ~ /^[[:space:]]*$/) continue
        split(rows[i], f, " ")
        name = f[1]
        units[++count] = name
        links[name] = f[2] == "-" ? "" : f[2]
        gsub(/,/, " ", links[name])
        patterns[name] = f[3]
      }
      # Each unit may include itself and everything it links, directly or not.
      for (i = 1; i <= count; i++) {
        u = units[i]
        reach[u, u] = 1
        todo = links[u]
        while (split(todo, queue, " ") > 0) {
          todo = ""
          for (q in queue) {
            v = queue[q]
            if (v == "" || (u, v) in reach) continue
            if (!(v in patterns)) { print "check-layers: unknown unit " v " linked by " u > "/dev/stderr"; broken = 1; exit }
            reach[u, v] = 1
            todo = todo " " links[v]
          }
        }
      }
      split(testOnly, t, " ")
      for (i in t) testUnit[t[i]] = 1
      bad = 0
    }
    function unitOf(path,   i) {
      for (i = 1; i <= count; i++) if (path ~ patterns[units[i]]) return units[i]
      return ""
    }
    {
      file = $1; line = $2; header = $3
      if (header !~ /\//) next   # beside the file, or generated into the build tree
      from = unitOf(file)
      if (from == "") { printf "%s: in no unit of scripts/check-layers.sh\n", file; bad = 1; next }
      to = unitOf("src/" header)
      if (to == "") next         # not one of ours
      if ((from, to) in reach) next
      if ((to in testUnit) && (file ~ testFile || from in testUnit)) next
      printf "%s:%s: %s (%s) includes %s (%s), which it does not link\n", file, line, file, from, header, to
      bad = 1
    }
    END { if (broken) exit 2; exit bad }
  ' || {
  echo "check-layers: includes cross the link graph; fix the include or the table in scripts/check-layers.sh" >&2
  exit 1
}
