# Turns the CID-to-Unicode CMap of one Adobe character collection (its
# Adobe-<Ordering>-UCS2 resource: bfchar and bfrange sections) into two C++ tables:
# the BMP code point of every CID (0 for none) and the CIDs beyond the BMP. A CID
# that maps to a sequence keeps its first code point.
#   awk -v name=Korea1 -f cid_unicode.awk Adobe-Korea1-UCS2 > Korea1.inc
function hex(s,    i, n, c) {
  n = 0
  s = tolower(s)
  for (i = 1; i <= length(s); i++) {
    c = index("0123456789abcdef", substr(s, i, 1))
    if (c == 0) return -1
    n = n * 16 + c - 1
  }
  return n
}
function first_code_point(s,    hi, lo) {
  gsub(/[<>]/, "", s)
  hi = hex(substr(s, 1, 4))
  if (hi >= 55296 && hi <= 56319 && length(s) >= 8) {
    lo = hex(substr(s, 5, 4))
    return 65536 + (hi - 55296) * 1024 + (lo - 56320)
  }
  return hi
}
/beginbfchar/ { mode = "char"; next }
/beginbfrange/ { mode = "range"; next }
/endbfchar|endbfrange/ { mode = ""; next }
mode == "char" && NF >= 2 {
  cid = hex(substr($1, 2, length($1) - 2))
  map[cid] = first_code_point($2)
  if (cid > top) top = cid
}
mode == "range" && NF >= 3 && $3 !~ /\[/ {
  lo = hex(substr($1, 2, length($1) - 2))
  hi = hex(substr($2, 2, length($2) - 2))
  cp = first_code_point($3)
  for (cid = lo; cid <= hi; cid++) map[cid] = cp + (cid - lo)
  if (hi > top) top = hi
}
END {
  printf "// Generated at build time from the Adobe-%s-UCS2 CMap; do not edit.\n", name
  printf "constexpr uint16_t kBmp%s[] = {", name
  for (cid = 0; cid <= top; cid++) {
    v = (cid in map) && map[cid] < 65536 ? map[cid] : 0
    printf "%s%d", (cid % 16 == 0 ? "\n    " : " "), v
    if (cid < top) printf ","
  }
  printf "\n};\n"
  printf "constexpr CidAstral kAstral%s[] = {\n    {0, 0},\n", name
  for (cid = 0; cid <= top; cid++) if ((cid in map) && map[cid] >= 65536) printf "    {%d, %d},\n", cid, map[cid]
  printf "};\n"
}
