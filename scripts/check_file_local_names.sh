#!/usr/bin/env bash
# Fails when the .cpp files of one folder, which the build compiles together
# as one unity batch, share a file-local name: a function or variable in an
# anonymous namespace or declared static at file scope, or a file-scope
# constant. In one batch such names do not stay local to their file: a helper
# of the same name but other parameters becomes an overload, so a call in one
# file can reach the other file's helper, and a constant of one file hides a
# program-wide name of that name for every later file of the batch. Neither
# is reported by the compiler.
#
# Two rules, per folder of src/ and tests/ (the files in name order, as the
# batches take them):
#   - no two files define the same file-local name;
#   - no later file names (unqualified) a file-local name of an earlier file.
# The scan reads the sources as text: it drops comments, strings and
# preprocessor lines, follows braces and namespaces, and takes a declaration
# at namespace scope apart far enough to find its name.
#
# check_file_local_names.sh [root]   (the source root; default: this script's)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The folders whose files are compiled in batches: the subsystems of the
# engine and their test programs (not the programs' mains, not the shared
# test support library).
mapfile -t files < <(find src tests -name '*.cpp' \
  -not -path 'src/apps/*' -not -path 'tests/support/*' | LC_ALL=C sort)
mapfile -t headers < <(find src tests -name '*.h' | LC_ALL=C sort)
if [ ${#files[@]} -eq 0 ]; then
  echo "check_file_local_names: no sources under $root" >&2
  exit 1
fi

LC_ALL=C awk '
# ---- Text cleaning: comments, strings, character literals, preprocessor lines ----
# Returns the line with comments and literals blanked; keeps state across lines
# for block comments, raw strings and continued preprocessor lines.
function clean(line,    out, i, n, c, d, j, k) {
  if (in_pp) { in_pp = (line ~ /\\$/); return "" }
  if (!in_block && !in_raw && line ~ /^[ \t]*#/) { in_pp = (line ~ /\\$/); return "" }
  if (!in_block && !in_raw && line !~ /["\047\/]/) return line
  out = ""; n = length(line); i = 1
  while (i <= n) {
    if (in_block) {
      j = index(substr(line, i), "*/")
      if (j == 0) return out
      i += j + 1; in_block = 0; out = out " "; continue
    }
    if (in_raw) {
      j = index(substr(line, i), raw_end)
      if (j == 0) return out
      i += j + length(raw_end) - 1; in_raw = 0; out = out "\"\""; continue
    }
    c = substr(line, i, 1)
    if (c == "/") {
      d = substr(line, i + 1, 1)
      if (d == "/") return out
      if (d == "*") { in_block = 1; i += 2; continue }
    }
    if (c == "\"" ) {
      # A raw string R"delim( ... )delim" may span lines.
      if (i > 1 && substr(line, i - 1, 1) == "R") {
        k = index(substr(line, i + 1), "(")
        raw_end = ")" substr(line, i + 1, k - 1) "\""
        in_raw = 1; i += k + 1; continue
      }
      j = i + 1
      while (j <= n) {
        d = substr(line, j, 1)
        if (d == "\\") { j += 2; continue }
        if (d == "\"") break
        j++
      }
      out = out "\"\""; i = j + 1; continue
    }
    if (c == "\047") {
      # A character literal, unless it is a digit separator (1\0470000).
      if (i > 1 && substr(line, i - 1, 1) ~ /[0-9A-Fa-f]/ && substr(line, i + 1, 1) ~ /[0-9A-Fa-f]/) { i++; continue }
      j = i + 1
      while (j <= n) {
        d = substr(line, j, 1)
        if (d == "\\") { j += 2; continue }
        if (d == "\047") break
        j++
      }
      out = out "\047\047"; i = j + 1; continue
    }
    out = out c; i++
  }
  return out
}

# ---- Declarations at namespace scope ----
# The name a declaration (the text before its "{" or ";") declares, or "".
# Sets decl_kind to "function", "variable" or "".
function declared_name(s, at_brace,    t, i, n, c, depth, paren, eq, name, head) {
  decl_kind = ""
  gsub(/[ \t]+/, " ", s); sub(/^ /, "", s); sub(/ $/, "", s)
  if (s == "") return ""
  # A template: drop its parameter list.
  if (s ~ /^template ?</) {
    depth = 0; n = length(s)
    for (i = index(s, "<"); i <= n; i++) {
      c = substr(s, i, 1)
      if (c == "<") depth++
      else if (c == ">" && --depth == 0) break
    }
    s = substr(s, i + 1); sub(/^ /, "", s)
  }
  if (s ~ /^(namespace|using|typedef|struct|class|union|enum|friend|static_assert|extern)( |$|\()/) return ""
  # The first "(" or "=" outside angle brackets decides: "(" first is a
  # function (or a variable built with parentheses), "=" first a variable.
  depth = 0; paren = 0; eq = 0; n = length(s)
  for (i = 1; i <= n; i++) {
    c = substr(s, i, 1)
    if (c == "<") depth++
    else if (c == ">" && depth > 0) depth--
    else if (depth == 0 && c == "(") { paren = i; break }
    else if (depth == 0 && c == "=") { eq = i; break }
  }
  if (paren) head = substr(s, 1, paren - 1)
  else if (eq) head = substr(s, 1, eq - 1)
  else head = s
  sub(/ $/, "", head)
  sub(/ ?\[[^]]*\]$/, "", head)  # an array: int Table[4]
  if (head ~ /operator/) return ""
  if (head ~ /(^|[^A-Za-z0-9_])(struct|class|union|enum|auto|const|constexpr)$/) return ""
  if (!match(head, /[A-Za-z_][A-Za-z0-9_]*$/)) return ""
  name = substr(head, RSTART)
  # A qualified name (TGroup::Move, tolk::Name) defines what a header declared.
  if (substr(head, 1, RSTART - 1) ~ /::$/) return ""
  # The first word alone is no declaration: a macro call such as TEST_F(...).
  if (RSTART == 1) return ""
  decl_kind = (paren ? "function" : "variable")
  decl_specs = substr(head, 1, RSTART - 1)
  return name
}

function note_declaration(s,    name, local, key) {
  name = declared_name(s)
  if (name == "") return
  # A header: the names it declares at namespace scope are program-wide.
  if (pass == 0) {
    if (anon_depth == 0 && s !~ /^[ \t]*static /) global[name] = 1
    return
  }
  local = 0
  if (anon_depth > 0) local = 1
  else if (s ~ /^[ \t]*static /) local = 1
  else if (decl_kind == "variable" && decl_specs ~ /(^|[^A-Za-z0-9_])(const|constexpr)([^A-Za-z0-9_]|$)/ && decl_specs !~ /(^|[ \t])(extern|inline)[ \t]/) local = 1
  if (!local) return
  if ((FILENAME SUBSEP name) in seen) return
  seen[FILENAME SUBSEP name] = 1
  key = dir SUBSEP ns_path() SUBSEP name
  if (key in owner) {
    printf "%s:%d: file-local name \"%s\" is also defined in %s:%d (rename this one after its file)\n", FILENAME, FNR, name, owner[key], owner_line[key]
    failures++
    return
  }
  owner[key] = FILENAME
  owner_line[key] = FNR
  local_ns[dir SUBSEP name] = local_ns[dir SUBSEP name] SUBSEP ns_path()
}

# The named namespaces around the current position, joined by "::".
function ns_path(    i, p) {
  p = ""
  for (i = 1; i <= top; i++) if (kind[i] == "n") p = p "::" ns_name[i]
  return p
}

# Follows braces on a cleaned line and collects the declarations that begin
# at namespace scope.
function scan(line,    i, n, c, t) {
  n = length(line)
  # Inside a function or class body a line without braces changes nothing.
  if (top > 0 && kind[top] == "o" && line !~ /[{}]/) return
  for (i = 1; i <= n; i++) {
    c = substr(line, i, 1)
    if (c == "{") {
      if (top == 0 || kind[top] != "o") {
        t = stmt; gsub(/[ \t]+/, " ", t); sub(/^ /, "", t)
        if (t ~ /^(inline )?namespace( [A-Za-z_:][A-Za-z0-9_:]*)? ?$/ || t ~ /^extern "" ?$/) {
          kind[++top] = (t ~ /^(inline )?namespace ?$/ ? "a" : (t ~ /^extern/ ? "x" : "n"))
          if (kind[top] == "a") anon_depth++
          if (kind[top] == "n") { sub(/^(inline )?namespace /, "", t); sub(/ $/, "", t); ns_name[top] = t }
        } else {
          note_declaration(stmt)
          kind[++top] = "o"
        }
        stmt = ""
      } else kind[++top] = "o"
    } else if (c == "}") {
      if (top > 0) { if (kind[top] == "a") anon_depth--; top-- }
      if (top == 0 || kind[top] != "o") stmt = ""
    } else if (c == ";") {
      if (top == 0 || kind[top] != "o") { note_declaration(stmt); stmt = "" }
    } else if (top == 0 || kind[top] != "o") {
      stmt = stmt c
    }
  }
  if (top == 0 || kind[top] != "o") stmt = stmt " "
}

FNR == 1 {
  dir = FILENAME; sub(/\/[^\/]*$/, "", dir)
  top = 0; anon_depth = 0; stmt = ""; in_block = 0; in_raw = 0; in_pp = 0
}

pass <= 1 { scan(clean($0)); next }

# Second pass: an unqualified use, in a later file of the folder, of a name
# that an earlier file of the folder keeps file-local while a header declares
# it program-wide: in one batch the earlier one joins or hides the
# program-wide one (members and qualified names are not such uses).
pass == 2 {
  here = ns_path()
  line = clean($0)
  if (line == "") next
  scan(line)
  gsub(/(\.|->|::) *[A-Za-z_][A-Za-z0-9_]*/, " ", line)
  n = split(line, words, /[^A-Za-z0-9_]+/)
  for (i = 1; i <= n; i++) {
    w = words[i]
    if (w == "" || !(w in global) || !((dir SUBSEP w) in local_ns)) continue
    if ((FILENAME SUBSEP w) in seen || (FILENAME SUBSEP w) in used) continue
    # The earlier name is seen here when its namespace is this one or
    # encloses it.
    m = split(local_ns[dir SUBSEP w], spaces, SUBSEP)
    for (k = 2; k <= m; k++) {
      o = owner[dir SUBSEP spaces[k] SUBSEP w]
      if (o >= FILENAME || index(here "::", spaces[k] "::") != 1) continue
      used[FILENAME SUBSEP w] = 1
      printf "%s:%d: names \"%s\", declared in a header, which the earlier file %s:%d of its folder keeps file-local (rename that one after its file)\n", FILENAME, FNR, w, o, owner_line[dir SUBSEP spaces[k] SUBSEP w]
      failures++
      break
    }
  }
}

END {
  if (failures) {
    printf "check_file_local_names: %d clash(es) of file-local names between files compiled in one batch\n", failures
    exit 1
  }
}
' pass=0 "${headers[@]}" pass=1 "${files[@]}" pass=2 "${files[@]}"
echo "check_file_local_names: ${#files[@]} files, no file-local name shared within a folder"
