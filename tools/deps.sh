#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
# Installs the Debian packages that a task needs, if any is missing:
#   tools/deps.sh play      building and playing the game (the default)
#   tools/deps.sh test      that, and everything the tests, fuzzers and benchmarks use
#   tools/deps.sh package   that, and the Debian packaging tools
# Root runs apt-get itself; anyone else goes through sudo.
set -euo pipefail

play=(
  # build
  cmake g++ ninja-build pkg-config qt6-base-dev qt6-svg-dev qt6-qpa-plugins
  libxcb1-dev libxcb-xkb-dev libdbus-1-dev libsndfile1-dev libpulse-dev
  # the game's catalogues: lupdate and lrelease, and their CMake functions
  qt6-l10n-tools qt6-tools-dev
  # the label's Japanese font; Qt's own texts in Japanese
  fonts-ipafont-gothic qt6-translations-l10n
)
package=(
  # the Debian package
  debhelper dpkg-dev
)
test=(
  # test and benchmark libraries
  zlib1g-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  # a real X server, a window manager and the tools that drive them
  xvfb openbox xdotool x11-utils wmctrl imagemagick libx11-dev libxtst-dev
  # the desktops' window managers and Wayland compositors for the play-throughs
  xfwm4 mutter weston xwayland qt6-wayland dbus-bin
  # an accessibility bus and a screen reader's view of the game
  at-spi2-core python3-pyatspi
  orca speech-dispatcher espeak-ng
  # the locales that the play-throughs in English and Japanese build
  locales
  # the tune's loudness test (ITU-R BS.1770)
  libebur128-dev
  # a sound server without a sound card, and tools to record and inspect it
  # (numpy: the by-ear player's spectrum)
  pulseaudio pulseaudio-utils sox python3 python3-numpy
  # the cue stream also at PipeWire's PulseAudio service, on a session bus
  # of its own
  pipewire pipewire-pulse wireplumber dbus-daemon
  # every processor kept busy, for running the play-throughs on a loaded machine
  stress-ng
  # fuzzing and the sanitizers
  clang libclang-rt-dev
  # a failing disk under a copy of the game: system calls made to fail
  strace
  # the package's checks: lintian, the desktop's validators, the licence lint
  # (with git, which tells reuse what belongs to the project)
  "${package[@]}" lintian desktop-file-utils appstream reuse git
)

case "${1:-play}" in
  play) packages=("${play[@]}") ;;
  package) packages=("${play[@]}" "${package[@]}") ;;
  test) packages=("${play[@]}" "${test[@]}") ;;
  *) echo "usage: tools/deps.sh [play|test|package]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}"
