#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
#
# Gives every source file of the game that lacks them the two lines naming
# its copyright holder and its licence, in the comment style of its kind:
# after a shebang line or an XML declaration, else at the top. Files that
# take no comment (pictures, corpus files, Markdown, Debian's changelog) are
# covered by .reuse/dep5. Safe to run again: a file that has the lines is
# left as it is. Then `reuse lint` checks the whole tree.
set -euo pipefail
cd "$(dirname "$0")/.."

# REUSE-IgnoreStart
holder="2026 ホシワタリ開発チーム"
licence="MIT"
changed=0

add_header() {  # file, comment opening, comment closing
  local file=$1 open=$2 close=$3 tmp
  head -n 15 "$file" | grep -q 'SPDX-License-Identifier:' && return 0
  tmp=$(mktemp)
  {
    if head -n 1 "$file" | grep -qE '^(#!|<\?xml)'; then
      head -n 1 "$file"
      rest=2
    else
      rest=1
    fi
    printf '%s SPDX-FileCopyrightText: %s%s\n' "$open" "$holder" "$close"
    printf '%s SPDX-License-Identifier: %s%s\n' "$open" "$licence" "$close"
    tail -n +"$rest" "$file"
  } > "$tmp"
  chmod --reference="$file" "$tmp"
  mv "$tmp" "$file"
  echo "header added: $file"
  changed=$((changed + 1))
}

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard)
else
  mapfile -d '' files < <(find . -path ./build -prune -o -type f -print0 | sed -z 's|^\./||')
fi

for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  case "$f" in
    LICENSE|LICENSES/*) ;;
    *.cpp|*.h) add_header "$f" "//" "" ;;
    *.py|*.sh|*.cmake|*/CMakeLists.txt|CMakeLists.txt|*.desktop|*.supp|.gitignore|debian/rules)
      add_header "$f" "#" "" ;;
    *.xml) add_header "$f" "<!--" " -->" ;;
    *.[1-8]) add_header "$f" '.\"' "" ;;
    *) if head -c 2 "$f" | grep -q '^#!'; then add_header "$f" "#" ""; fi ;;
  esac
done
echo "spdx-headers: $changed file(s) changed"
# REUSE-IgnoreEnd
