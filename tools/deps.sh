#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, if
# any is missing. Root runs apt-get itself; anyone else goes through sudo.
set -euo pipefail

packages=(
  # build
  cmake g++ ninja-build pkg-config qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins libxcb1-dev
  libsndfile1-dev libpulse-dev zlib1g-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the label's Japanese font; Qt Multimedia's media plugins; Qt's own texts in Japanese
  fonts-ipafont-gothic gstreamer1.0-plugins-good qt6-translations-l10n
  # a real X server, a window manager and the tools that drive them
  xvfb openbox xdotool x11-utils wmctrl imagemagick libx11-dev libxtst-dev
  # the desktops' window managers and Wayland compositors for the play-throughs
  xfwm4 mutter weston xwayland qt6-wayland dbus-bin
  # the tune's loudness test (ITU-R BS.1770)
  libebur128-dev
  # a sound server without a sound card, and tools to record and inspect it
  pulseaudio pulseaudio-utils sox python3
  # fuzzing and the sanitizers
  clang libclang-rt-14-dev
)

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
