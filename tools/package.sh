#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
# Builds the Debian package of the game's release build from a clean copy of
# the sources and prints the package's path as its last line. Install it
# with: sudo apt install ./build/package/hoshiwatari_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh package >&2

# The package's version is the project's.
version=$(sed -n 's/^project(hoshiwatari VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
logged=$(dpkg-parsechangelog -S Version)
if [ "$version" != "$logged" ]; then
  echo "package.sh: the project is version $version but debian/changelog says $logged" >&2
  exit 1
fi

out=$PWD/build/package
src=$out/hoshiwatari-$version
rm -rf "$out"
mkdir -p "$src"
# Only the sources: what git knows of (tracked, or new and not ignored), or
# everything but the build folders in a copy without git.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
    [ -e "$f" ] && printf '%s\0' "$f"
  done | tar --null -T - -cf - | tar -xf - -C "$src"
else
  tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$src"
fi

jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
(cd "$src" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -b -us -uc >&2)
deb=$(ls "$out"/hoshiwatari_"$version"_*.deb)
echo "$deb"
