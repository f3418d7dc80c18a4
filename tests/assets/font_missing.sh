#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
# Without the Japanese font the title would be lettered in empty boxes: both
# the configure step and the picture generator must stop and name the
# Debian package that provides the font. A fontconfig set-up with no font
# folders stands for a machine without it.
#   font_missing.sh SOURCE_DIR MAKE_ASSETS
set -euo pipefail
source_dir=$1
make_assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><cachedir>$work/cache</cachedir></fontconfig>
CONF
export FONTCONFIG_FILE=$work/fonts.conf
status=0

if cmake -S "$source_dir" -B "$work/build" -G Ninja -DHW_BUILD_TESTS=OFF > "$work/cmake.log" 2>&1; then
  echo "FAIL: cmake configured the build without the title's font"
  status=1
elif ! grep -q "fonts-ipafont-gothic" "$work/cmake.log"; then
  echo "FAIL: cmake stopped without naming fonts-ipafont-gothic:"
  cat "$work/cmake.log"
  status=1
else
  echo "cmake stops: $(grep -A3 'CMake Error' "$work/cmake.log" | tr -s ' \n' ' ')"
fi

if QT_QPA_PLATFORM=offscreen "$make_assets" "$work/pictures" > "$work/make_assets.log" 2>&1; then
  echo "FAIL: make_assets drew the pictures without the title's font"
  status=1
elif ! grep -q "fonts-ipafont-gothic" "$work/make_assets.log"; then
  echo "FAIL: make_assets stopped without naming fonts-ipafont-gothic:"
  cat "$work/make_assets.log"
  status=1
elif [ -e "$work/pictures/stt.bmp" ]; then
  echo "FAIL: make_assets wrote a title picture without the font"
  status=1
else
  echo "make_assets stops: $(grep fonts-ipafont-gothic "$work/make_assets.log")"
fi
exit $status
