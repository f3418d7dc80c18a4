#!/bin/sh
# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
# Plays a generated tune through TunePlayer into a private PulseAudio server
# with a null sink, records the sink's monitor and checks with sox that the
# sound arrived, lasted as many rounds as were played and had no holes at
# the rewinds. Not part of ctest: it needs pulseaudio, parec and sox.
#
#   tests/sound/sound_check.sh BUILD_DIR/tests/sound/sound_driver [ROUNDS]
set -eu

driver=${1:?usage: sound_check.sh PATH/TO/sound_driver [ROUNDS]}
rounds=${2:-3}
work=$(mktemp -d)
server=""
keeper=""
recorder=""

cleanup() {
    for pid in $recorder $keeper $server; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

cat > "$work/null.pa" <<PA
load-module module-native-protocol-unix socket=$work/native auth-anonymous=1
load-module module-null-sink sink_name=tunesink
set-default-sink tunesink
PA
pulseaudio -n -F "$work/null.pa" --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --use-pid-file=no --log-target=file:"$work/pulse.log" &
server=$!
PULSE_SERVER=unix:$work/native
export PULSE_SERVER

tries=0
until pactl info >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -gt 50 ]; then
        echo "FAIL: the sound server did not start"; exit 1
    fi
    sleep 0.1
done

# A recorder on a null sink's monitor hands out nothing for its first
# second or two: one reader stays on the monitor all along, and the
# recording starts well before the tune.
parec --raw -d tunesink.monitor >/dev/null &
keeper=$!
sleep 1
parec --raw --latency-msec=10 -d tunesink.monitor >"$work/rec.raw" &
recorder=$!
sleep 3

"$driver" --make-tone "$work/tone.wav" 1 --loops "$rounds" "$work/tone.wav"
sleep 0.5
kill "$recorder"
wait "$recorder" 2>/dev/null || true
recorder=""

raw="-t raw -r 44100 -e signed -b 16 -c 2"
# The sounding part: the silence before and after cut off.
# shellcheck disable=SC2086
stats=$(sox $raw "$work/rec.raw" -n silence 1 0.005 1% reverse silence 1 0.005 1% reverse \
    remix 1 stats -w 0.01 2>&1 || true)
length=$(echo "$stats" | awk '/^Length s/ {print $3}')
level=$(echo "$stats" | awk '/^RMS lev dB/ {print $4}')
trough=$(echo "$stats" | awk '/^RMS Tr dB/ {print $4}')
echo "sounding part: ${length:-none} s for $rounds rounds of 1 s; RMS ${level:-?} dB, quietest 10 ms ${trough:-?} dB"

if [ -z "$length" ] || [ -z "$level" ] || [ -z "$trough" ]; then
    echo "FAIL: no sound arrived"; exit 1
fi
# The tone is a steady sine, so any 10 ms window well below the average
# level is a hole; the rounds together must last as long as they were
# played.
ok=$(awk -v l="$length" -v r="$rounds" -v lev="$level" -v tr="$trough" \
    'BEGIN { print (l >= r - 0.1 && l <= r + 0.1 && tr >= lev - 1.0) ? "yes" : "no" }')
if [ "$ok" != yes ]; then
    echo "FAIL: the sound was cut short, too long, or had a hole"; exit 1
fi
echo "OK: the tune arrived whole, with no hole at the rewinds"
