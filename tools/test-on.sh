#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
# Runs the test command in a fresh Debian system made on the spot, as a new
# player's machine would be: a minimal Debian of the given release (trixie,
# bookworm, …) in a temporary folder, a clone of this repository's current
# commit inside, tools/test.sh run there as root. Its status is the test
# command's. Needs root (debootstrap, chroot, mounts).
#
#   tools/test-on.sh trixie
#   taskset -c 0-5 tools/test-on.sh trixie     on six processors only
#
# The minimal system is kept in $HW_TEST_ON_CACHE (/var/cache/hoshiwatari by
# default) as a tarball, and the packages apt fetches beside it, so that a
# second run need not fetch them again; remove the folder to start from
# nothing. The mirror is the one apt uses here ($HW_MIRROR overrides it).
set -euo pipefail
cd "$(dirname "$0")/.."

release=${1:-}
if [ -z "$release" ] || [ $# -ne 1 ]; then
  echo "usage: tools/test-on.sh RELEASE   (for example trixie)" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=HW_TEST_ON_CACHE,HW_MIRROR "$0" "$@"
fi
for tool in debootstrap git unshare ip; do
  command -v "$tool" >/dev/null || { echo "test-on.sh: $tool is missing (apt-get install debootstrap git util-linux iproute2)" >&2; exit 1; }
done

mirror=${HW_MIRROR:-}
if [ -z "$mirror" ]; then
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] || continue
    mirror=$(sed -n -e 's|^URIs: *\(http[^ ]*/debian\)/*$|\1|p' \
      -e 's|^deb \+\(\[[^]]*\] \+\)\?\(http[^ ]*/debian\)/* .*|\2|p' "$list" | sed -n 1p)
    [ -z "$mirror" ] || break
  done
fi
mirror=${mirror:-http://deb.debian.org/debian}
cache=${HW_TEST_ON_CACHE:-/var/cache/hoshiwatari}
base=$cache/$release-minbase.tar
archives=$cache/$release-apt
mkdir -p "$cache" "$archives/partial"

work=$(mktemp -d "${TMPDIR:-/var/tmp}/hoshiwatari-$release.XXXXXX")
root=$work/root
# The mounts live in a namespace of their own (below), which goes with its
# last process however the run ends. A run cut short ends everything inside
# at once (unshare passes no signal on; killed, it takes its namespace with
# it). The folder is removed here, never across a file system boundary.
child=
trap '[ -z "$child" ] || kill -KILL "$child" 2>/dev/null; wait; rm -rf --one-file-system "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ ! -s "$base" ]; then
  echo "== a minimal $release from $mirror"
  debootstrap --variant=minbase "$release" "$root" "$mirror"
  tar --numeric-owner -C "$root" -cf "$base.part" .
  mv "$base.part" "$base"
else
  echo "== a minimal $release (kept in $base)"
  mkdir "$root"
  tar --numeric-owner -C "$root" -xf "$base"
fi

# The game's repository at its current commit, as a clone would fetch it.
echo "== the clone of $(git rev-parse --short HEAD)"
git clone -q --no-hardlinks "$PWD" "$root/root/hoshiwatari"
git -C "$root/root/hoshiwatari" checkout -q "$(git rev-parse HEAD)"
if ! git diff --quiet HEAD; then
  echo "test-on.sh: note: changes not committed here are not in the clone" >&2
fi

cp /etc/resolv.conf "$root/etc/resolv.conf"
# Nothing that apt installs starts as a service in the folder.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"

# What a machine has mounted; inside a namespace of mounts, processes and a
# network of their own, so that the tests' X servers and buses neither see
# nor disturb this machine's. The packages are fetched first, through this
# machine's network; the tests then run with a loopback of their own.
mounts='
  set -e
  ip link set lo up
  mount --make-rprivate /
  mount -t proc proc "$1/proc"
  mount -t sysfs -o ro sysfs "$1/sys"
  mount --bind /dev "$1/dev"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$1/dev/pts"
  mount --bind "$1/dev/pts/ptmx" "$1/dev/ptmx"
  mount -t tmpfs -o mode=1777 tmpfs "$1/dev/shm"
  mount -t tmpfs -o mode=0755 tmpfs "$1/run"
  mount --bind "$2" "$1/var/cache/apt/archives"
  shift 2
  exec "$@"
'
# Runs a command in the folder; --kill-child ends everything inside with
# it, and the mounts go with the last process inside.
inside() {
  local net=$1; shift
  unshare --mount --pid --fork --kill-child $net bash -c "$mounts" mounts "$root" "$archives" \
    chroot "$root" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" DEBIAN_FRONTEND=noninteractive "$@" &
  child=$!
  local status=0
  wait "$child" || status=$?
  child=
  return "$status"
}

echo "== the packages the tests need"
inside "" /root/hoshiwatari/tools/deps.sh test

echo "== tools/test.sh on $release"
status=0
inside --net bash -c 'cd /root/hoshiwatari && tools/test.sh' || status=$?
echo "== tools/test.sh on $release: status $status"
exit "$status"
