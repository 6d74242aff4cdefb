#!/usr/bin/env bash
# The code of the guide's .NET chapter is the tested hosts' own: each fenced block that follows a
# line `<!-- code from PATH -->` in guide/dotnet.md appears in PATH (from the repository's root),
# its lines one after the other as there, indentation aside; a line `// ...` in a block stands for
# lines left out. Prints each block's verdict; fails if any block is not found.
#   guide_code.sh SOURCE_DIR
set -u
root=$1
status=0 blocks=0
# Each block as: its source path, then its lines, ending with a line "@@end".
while IFS= read -r path; do
    chunk=$(mktemp)
    lines=()
    while IFS= read -r line && [ "$line" != "@@end" ]; do lines+=("$line"); done
    blocks=$((blocks + 1))
    printf '%s\n' "${lines[@]}" >"$chunk"
    # awk: the source's lines, stripped; the block's chunks (split at `// ...`), each found whole
    # after the previous one's end.
    if awk -v block="$chunk" '
        function strip(s) { sub(/^[ \t]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
        { src[NR] = strip($0) }
        END {
            n = 0; chunks = 1
            while ((getline l < block) > 0) {
                l = strip(l)
                if (l == "// ...") { chunks++; continue }
                n++; want[n] = l; of[n] = chunks
            }
            at = 1; i = 1
            for (c = 1; c <= chunks; c++) {
                first = i; while (i <= n && of[i] == c) i++; last = i - 1
                if (last < first) continue
                found = 0
                for (s = at; s + (last - first) <= NR && !found; s++) {
                    ok = 1
                    for (k = first; k <= last && ok; k++) if (src[s + k - first] != want[k]) ok = 0
                    if (ok) { found = 1; at = s + last - first + 1 }
                }
                if (!found) { print "not found: " want[first]; exit 1 }
            }
        }' "$root/$path"; then
        echo "ok   ${#lines[@]} lines from $path"
    else
        echo "FAIL a block of the guide is not in $path:"
        cat "$chunk"
        status=1
    fi
    rm -f "$chunk"
done < <(awk '
    /^<!-- code from .* -->$/ { path = $4; next }
    /^```/ && path != "" && !inside { inside = 1; print path; next }
    /^```/ && inside { inside = 0; path = ""; print "@@end"; next }
    inside { print }' "$root/guide/dotnet.md")
echo "$blocks blocks of guide/dotnet.md checked against the hosts' sources"
[ $blocks -gt 0 ] || status=1
exit $status
