#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
# The game's benchmarks, measured from outside the program in a private X
# server (Xvfb 1024 x 768 with openbox) and an isolated sound server, against
# a bare Qt window of the same size. Prints one table with the targets.
#
#   bench/run.sh [--smoke] BUILD_DIR
#
# BUILD_DIR is a tree configured with -DHW_BUILD_BENCH=ON and built. --smoke
# runs every measurement once and briefly, and only checks that each one
# produced its figure (the exit status is non-zero when a tool crashed or a
# figure is missing).
set -uo pipefail
# xdotool finds the windows by their Japanese titles through a regular
# expression, which needs a UTF-8 locale; a machine that sets none runs in
# the POSIX one.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8

smoke=0
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
  shift
fi
if [ $# -ne 1 ]; then
  echo "usage: bench/run.sh [--smoke] BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bench
stage=$build/stage
for f in "$stage/hoshiwatari" "$bin/xprobe" "$bin/baseline_window" "$bin/paint_bench" "$bin/timer_bench" \
  "$bin/startup_bench" "$bin/flight_profile" "$bin/cue_latency"; do
  [ -x "$f" ] || { echo "bench: $f is missing: build with -DHW_BUILD_BENCH=ON first" >&2; exit 2; }
done
# The game's window title in the language this environment gives it (LANG,
# LANGUAGE...): the first words of its version line.
game_title=$("$stage/hoshiwatari" --version | sed -n '1s/ *ver[0-9].*//p')
for tool in Xvfb openbox xdotool wmctrl xwininfo; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is not installed" >&2; exit 2; }
done

# How much of everything: the full run, or the smoke run's one brief pass.
if [ $smoke -eq 1 ]; then
  start_runs=1; cpu_runs=1; flight_runs=1; click_runs=1; presses=3
  cpu_ms=1000; flight_ms=1000
  timer_args=(--start 120 --ticks 5)
  paint_args=(--benchmark_min_time=0.01)
  profile_s=1
  cue_changes=3
  stress_runs=1
else
  start_runs=31; cpu_runs=5; flight_runs=5; click_runs=2; presses=20
  cpu_ms=10000; flight_ms=10000
  timer_args=(--start 500 --ticks 50)
  paint_args=(--benchmark_min_time=0.5 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
  profile_s=10
  cue_changes=60
  stress_runs=3
fi
# A beat every 150 ms melts the wings within 4 s (each beat lifts 3, gravity
# takes 1 per 500 ms at first): 300 ms keeps the hero flying for the whole
# measured flight. The click test's random gaps keep him up for 20 presses.
flight_click_ms=${HW_BENCH_FLIGHT_CLICK_MS:-300}

work=$(mktemp -d /tmp/hw-bench.XXXXXX)
pids=()
cleanup() {
  local p
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    p=${pids[i]}
    kill "$p" 2>/dev/null && wait "$p" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

failures=()
fail() {
  failures+=("$*")
  echo "bench: $*" >&2
}
log() { [ $smoke -eq 1 ] || echo "$*" >&2; }

# ------------------------------------------------------------ the X server

mkdir -m 700 "$work/xdg"

# wait_until TRIES PAUSE COMMAND...: runs COMMAND until it succeeds, TRIES
# times at the most with PAUSE seconds between; its status is the last try's.
wait_until() {
  local tries=$1 pause=$2
  shift 2
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep "$pause"
  done
  "$@"
}
export XDG_RUNTIME_DIR=$work/xdg
unset WAYLAND_DISPLAY SESSION_MANAGER
exec 3>"$work/display"
# A white root, so that a window that has not painted yet is never black.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -wr >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_until 100 0.05 test -s "$work/display" || { echo "bench: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_until 100 0.05 wmctrl -m >/dev/null 2>&1 || { echo "bench: openbox did not start" >&2; exit 1; }

# ---------------------------------------------------------- the sound server

sound="no server"
export PULSE_SERVER=unix:$work/no-sound-server
if command -v pulseaudio >/dev/null; then
  mkdir -p "$work/pulse-home"
  cat >"$work/pulse.pa" <<EOF
load-module module-native-protocol-unix socket=$work/pulse.sock auth-anonymous=1
load-module module-null-sink sink_name=bench
set-default-sink bench
EOF
  HOME=$work/pulse-home pulseaudio -n -F "$work/pulse.pa" --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --system=false --log-target=file:"$work/pulse.log" >/dev/null 2>&1 &
  pids+=($!)
  pulse_up() { [ -S "$work/pulse.sock" ] && pactl -s "unix:$work/pulse.sock" info >/dev/null 2>&1; }
  if wait_until 100 0.05 pulse_up; then
    sound="null sink"
    export PULSE_SERVER=unix:$work/pulse.sock
    # One reader on the monitor from the start: a fresh null sink otherwise
    # stalls its first seconds. At the server's own latency, as a desktop's
    # sink runs when nobody records it: a reader asking for 10 ms would make
    # the sink, and every stream on it, wake a hundred times a second.
    parec --raw -d bench.monitor >/dev/null 2>&1 &
    pids+=($!)
  fi
fi

# ------------------------------------------------------------ the programs

xprobe=$bin/xprobe
# The centre of the screen lies in the client area of both windows: the
# first paint is seen there.
region=(432 324 161 161)
grid=5
runs=0
prog_pid=""
probe_pid=""
probe_out=""
wid=""

# The libraries of the game's sound layer (libsndfile, libpulse and
# theirs), loaded into the idle baseline: what the game would pay for them
# at start-up if it did not load that layer after its first paint.
sound_libs="LD_PRELOAD=libpulse.so.0 libsndfile.so.1"

# start KIND EXPECT: starts the game ("game", or "game+cues" with its sound
# cues asked for) or the baseline ("idle", "64hz", "idle+libs") through the
# probe; sets prog_pid, wid and firstpaint.
start() {
  local kind=$1 expect=$2 title cmd env=()
  runs=$((runs + 1))
  probe_out=$work/run$runs.out
  if [ "$kind" = game ] || [ "$kind" = game+cues ]; then
    # A fresh copy each time: the game writes scr.dat beside itself. The
    # copy (27 MB) is written out first: the kernel's writeback of it would
    # otherwise fall into the game's measured start and not the baseline's.
    cp -r "$stage" "$work/game$runs"
    sync
    cmd=("$work/game$runs/hoshiwatari")
    [ "$kind" = game+cues ] && cmd+=(--sound-cues)
    title=$game_title
  elif [ "$kind" = idle+libs ]; then
    cmd=("$bin/baseline_window" idle)
    env=(--env "$sound_libs")
    title=baseline
  else
    cmd=("$bin/baseline_window" "$kind")
    title=baseline
  fi
  "$xprobe" launch --region "${region[@]}" --grid $grid --expect "$expect" --timeout 10000 "${env[@]}" \
    -- "${cmd[@]}" >"$probe_out" 2>"$work/run$runs.err" &
  probe_pid=$!
  probe_said() { [ -n "$(awk -v key="$1" '$1 == key {print $2}' "$probe_out")" ]; }
  find_window() {
    wid=$(xdotool search --all --pid "$prog_pid" --name "^$title\$" 2>/dev/null | head -n1)
    [ -n "$wid" ]
  }
  wait_until 200 0.01 probe_said pid
  prog_pid=$(awk '$1 == "pid" {print $2}' "$probe_out")
  wait_until 1100 0.01 probe_said firstpaint_ms
  firstpaint=$(awk '$1 == "firstpaint_ms" {print $2}' "$probe_out")
  wid=""
  wait_until 200 0.02 find_window
  # Both windows fit their client to the frame once the window manager has
  # drawn it: clicks and the canvas are found in the fitted window.
  [ -n "$wid" ] && wait_until 250 0.02 framed
  if [ -z "$prog_pid" ] || [ -z "$wid" ] || [ "$firstpaint" = none ] || [ -z "$firstpaint" ]; then
    fail "$kind run $runs: no window or no first paint (probe said: $(tr '\n' ' ' <"$probe_out"))"
    sed -n 1,20p "$work/run$runs.err" >&2
    return 1
  fi
  return 0
}

# framed: the current window's frame, its client and the _NET_FRAME_EXTENTS
# around it, is the 384 x 384 both windows ask for.
framed() {
  local info extents w h l r t b
  extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  [ -n "$extents" ] || return 1
  info=$(xwininfo -id "$wid" 2>/dev/null) || return 1
  w=$(awk '/Width:/ {print $NF}' <<<"$info")
  h=$(awk '/Height:/ {print $NF}' <<<"$info")
  IFS=, read -r l r t b <<<"$extents"
  [ $((w + l + r)) -eq 384 ] && [ $((h + t + b)) -eq 384 ]
}

# stop: closes the window gracefully and checks that the program ended well.
stop() {
  [ -n "$probe_pid" ] || return 0
  [ -n "$wid" ] && wmctrl -i -c "$wid" 2>/dev/null
  local waited=0
  while kill -0 "$probe_pid" 2>/dev/null && [ $waited -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  if kill -0 "$probe_pid" 2>/dev/null; then
    fail "run $runs: the program did not close within 10 s"
    [ -n "$prog_pid" ] && kill -9 "$prog_pid" 2>/dev/null
  fi
  wait "$probe_pid" 2>/dev/null
  local status
  status=$(awk '$1 == "exit" || $1 == "signal" {print $1 " " $2}' "$probe_out")
  if [ "$status" != "exit 0" ]; then
    fail "run $runs: the program ended with \"${status:-nothing}\""
    sed -n 1,20p "$work/run$runs.err" >&2
  fi
  probe_pid=""
  wid=""
}

# The client rectangle (cx cy cw ch) of the current window, and the canvas
# under its menu bar (vx vy vw vh).
geometry() {
  local info
  info=$(xwininfo -id "$wid")
  cx=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
  cy=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
  cw=$(awk '/Width:/ {print $NF}' <<<"$info")
  ch=$(awk '/Height:/ {print $NF}' <<<"$info")
  # The menu bar is light, the canvas dark: its first row of six dark ones,
  # near the right edge where no caption lies.
  local column top=0 j=0 dark=0
  column=$("$xprobe" grid $((cx + cw - 6)) "$cy" 1 60 1 60 | tr ',' ' ')
  for c in $column; do
    if [ $((16#${c:0:2} + 16#${c:2:2} + 16#${c:4:2})) -lt 300 ]; then
      dark=$((dark + 1))
      if [ $dark -eq 6 ]; then
        top=$((j - 5))
        break
      fi
    else
      dark=0
    fi
    j=$((j + 1))
  done
  vx=$cx; vy=$((cy + top)); vw=$cw; vh=$((ch - top))
  # Two points on the canvas, far enough apart never to make a double click.
  pa="$((vx + vw / 2 - 40)),$((vy + vh / 2))"
  pb="$((vx + vw / 2 + 40)),$((vy + vh / 2))"
}

click_at() { "$xprobe" click "${1%,*}" "${1#*,}"; }

# With HW_BENCH_SHOTS=DIR, screenshots of the moments that matter go there,
# to check by eye what the runs drove the game into.
shot() {
  [ -n "${HW_BENCH_SHOTS:-}" ] || return 0
  mkdir -p "$HW_BENCH_SHOTS"
  import -window root "png:$HW_BENCH_SHOTS/run$runs-$1.png" 2>/dev/null
}

# Opens オプション and picks its Nth item with the keyboard.
option_item() {
  local n=$1 keys=()
  # オプション is the second caption of the menu bar.
  "$xprobe" click $((cx + 102)) $((cy + 9))
  sleep 0.3
  for ((k = 0; k < n; k++)); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
  sleep 0.3
}

# The title's three pages: the story twice, then the flight starts.
to_flight() {
  click_at "$pa"; sleep 0.6
  click_at "$pb"; sleep 0.6
  click_at "$pa"; sleep 0.3
}

cpu_of() { "$xprobe" cpu "$prog_pid" "$@" | awk '$1 == "cpu_pct" {print $2}'; }
# wakeups_to FILE PID MS: counts the context switches of all of PID's
# threads for MS milliseconds, in the background; wakeups_in FILE reads the
# figure (per second) once it is done.
wakeups_to() {
  python3 "$here/wakeups.py" "$2" "$(awk -v ms="$3" 'BEGIN {print ms / 1000}')" --threads >"$1" 2>&1 &
}
wakeups_in() { awk '$1 == "wakeups_per_s" {print $2}' "$1"; }

declare -A series
add() { series[$1]+="$2 "; }

# fly PREFIX KIND...: one flight of each kind in turn (see start), its
# processor time added to the series PREFIXflight_KIND and its wakeups to
# PREFIXfwake_KIND.
fly() {
  local prefix=$1 kind ref
  shift
  for kind in "$@"; do
    if [ "$kind" = 64hz ]; then ref=$ref_idle; else ref=$ref_game; fi
    if start "$kind" "$ref"; then
      geometry
      sleep 0.7
      to_flight
      wakeups_to "$work/${prefix}wake-flight$runs.txt" "$prog_pid" "$flight_ms"
      add "${prefix}flight_$kind" "$(cpu_of "$flight_ms" --click-every "$flight_click_ms" --at "$pa" --at "$pb")"
      wait $!
      add "${prefix}fwake_$kind" "$(wakeups_in "$work/${prefix}wake-flight$runs.txt")"
      shot "${prefix}flight-$kind-end"
    fi
    stop
  done
}

# ------------------------------------------------------------- warming up

log "warm-up and references"
start game painted
sleep 1.5
geometry
ref_game=$("$xprobe" grid "${region[@]}" $grid)
stop
start idle painted
sleep 0.5
ref_idle=$("$xprobe" grid "${region[@]}" $grid)
stop
log "  canvas ${vw}x${vh} at $vx,$vy; client ${cw}x${ch}"

# -------------------------------------------- start-up and peak memory

log "start-up to first paint, peak memory: $start_runs pairs"
for ((r = 0; r < start_runs; r++)); do
  for kind in game idle idle+libs; do
    if [ $kind = game ]; then ref=$ref_game; else ref=$ref_idle; fi
    if start $kind "$ref"; then
      add start_$kind "$firstpaint"
      sleep 0.7
      rss=$("$xprobe" rss "$prog_pid" | awk '{print $2}')
      [ -n "$rss" ] && add rss_$kind "$(awk -v k="$rss" 'BEGIN {printf "%.1f", k / 1024}')"
    fi
    stop
  done
done

# ------------------------------------------------ the title screen's CPU

log "title screen CPU: $cpu_runs pairs of $((cpu_ms / 1000)) s"
tune_state=""
for ((r = 0; r < cpu_runs; r++)); do
  if start game "$ref_game"; then
    geometry
    sleep 0.7
    option_item 1                     # ＢＧＭ off
    sleep 1
    add title_off "$(cpu_of "$cpu_ms")"
    shot title-bgm-off
    if [ "$sound" = "null sink" ]; then
      option_item 1                   # ＢＧＭ on: the tune starts at once
      sleep 1
      if pactl list short sink-inputs 2>/dev/null | grep -q .; then
        wakeups_to "$work/wake$runs.txt" "$prog_pid" "$cpu_ms"
        add title_tune "$(cpu_of "$cpu_ms")"
        wait $!
        add wake_tune "$(wakeups_in "$work/wake$runs.txt")"
        tune_state="playing"
      else
        tune_state="no stream"
        fail "the tune did not reach the sound server"
      fi
    fi
  fi
  stop
  if [ "$sound" = "null sink" ]; then
    # The sound server's own player, playing the game's tune on the same sink.
    paplay "$stage/o.wav" >/dev/null 2>&1 &
    player=$!
    sleep 1
    wakeups_to "$work/wake-paplay$r.txt" "$player" "$cpu_ms"
    add title_paplay "$("$xprobe" cpu "$player" "$cpu_ms" | awk '$1 == "cpu_pct" {print $2}')"
    wait $!
    add wake_paplay "$(wakeups_in "$work/wake-paplay$r.txt")"
    kill "$player" 2>/dev/null
    wait "$player" 2>/dev/null
  fi
  if start idle "$ref_idle"; then
    sleep 2
    add title_idle "$(cpu_of "$cpu_ms")"
    shot idle
  fi
  stop
done

# ------------------------------------------------------ the flight's CPU

# The same flight with the sound cues asked for: the tone, its warnings and
# a sound at every beat, on a stream of their own beside the tune. Their
# stream is written well ahead and made again from a few milliseconds on at
# each change of height: a few wakeups a change, and the samples made again,
# are what the cues may cost over the flight without them.
log "flight CPU: $flight_runs triples of $((flight_ms / 1000)) s, a click every $flight_click_ms ms"
for ((r = 0; r < flight_runs; r++)); do
  fly "" game game+cues 64hz
done

# ------------------------------------------------------- click to pixels

log "click to pixels: $click_runs pairs of $presses presses, in a flight and on the idle baseline"
ignored=0
# click_series NAME SEED: presses at the two points, each timed to the first
# change of the strip down the left of the canvas that answers it (the
# hero's box and the distance in a flight; the baseline's white bar). The
# gaps put the presses at random phases of the game's star and gravity
# timers and keep the hero in the air for the whole flight.
click_series() {
  local name=$1 seed=$2 out=$work/clicks-$1-$2.txt
  "$xprobe" clicks --region "$vx" "$vy" $((vw * 30 / 100)) "$vh" --at "$pa" --at "$pb" \
    --n "$presses" --gap 260 400 --seed "$seed" >"$out" 2>"$out.err"
  shot "clicks-$name-end"
  while read -r key value; do
    case $key in
      click_us)
        if [ "$value" = none ]; then
          fail "$name: a press did not show within 100 ms: $(head -c 400 "$out.err")"
        else
          add "$name" "$value"
        fi
        ;;
      passed_over) [ "$name" = click ] && ignored=$((ignored + value)) ;;
      poll_us) [ "$name" = click ] && poll_us=$value ;;
    esac
  done <"$out"
}
for ((r = 0; r < click_runs; r++)); do
  if start game "$ref_game"; then
    geometry
    sleep 0.7
    to_flight
    click_series click $((r + 1))
  fi
  stop
  # The same presses, at the same moments, on a window that only answers them.
  if start idle "$ref_idle"; then
    geometry
    sleep 0.7
    click_series click_idle $((r + 1))
  fi
  stop
done

# ------------------------------------------------ one frame's paint

log "one frame's paint (Google Benchmark, offscreen)"
QT_QPA_PLATFORM=offscreen "$bin/paint_bench" "${paint_args[@]}" \
  --benchmark_format=csv >"$work/paint.csv" 2>"$work/paint.err" || fail "paint_bench failed: $(tail -n3 "$work/paint.err")"
# The wall time of each frame in µs: the median of the repetitions, or the one run.
# paint_us NAME [ARG [FORMAT]]
paint_us() {
  awk -F, -v want="\"BM_$1${2:+/$2}" -v f="${3:-%.0f}" '
    index($1, want) == 1 && (index($1, "_median") || $1 == want "\"") {printf f, $3; exit}
  ' "$work/paint.csv"
}
paint_flight_540=$(paint_us FlightFrame 540)
paint_flight_1080=$(paint_us FlightFrame 1080)
paint_end_540=$(paint_us EndingFrame 540)
paint_end_1080=$(paint_us EndingFrame 1080)
paint_page_1080=$(paint_us EndingFrameNewPage 1080)

# ---------------------------------------------- the gravity timer's ticks

log "gravity tick lateness (${timer_args[*]})"
"$bin/timer_bench" "${timer_args[@]}" >"$work/timer.txt" 2>"$work/timer.err" || fail "timer_bench failed"
summary=$(grep '^summary' "$work/timer.txt")
tick() { sed -n "s/.* $1=\([-0-9.]*\).*/\1/p" <<<"$summary"; }
tick_p99=$(tick p99_ms); tick_max=$(tick max_ms); tick_last=$(tick last_ms); tick_ideal=$(tick ideal_ms)
tick_drift=$(tick drift_ms)

# ------------------------------------------------- the sound cues' pitch

# The cue tone's pitch changed again and again while the sink's monitor is
# recorded: the time from each call to the changed pitch at the monitor.
if [ "$sound" = "null sink" ]; then
  log "cue pitch latency ($cue_changes changes)"
  "$bin/cue_latency" "$stage/hoshiwatari-sound.so" bench.monitor "$cue_changes" >"$work/cues.txt" \
    2>"$work/cues.err" || fail "cue_latency failed: $(tail -n3 "$work/cues.err")"
  for v in $(awk '$1 == "latency_ms" {print $2}' "$work/cues.txt"); do add cue_latency "$v"; done
fi

# ------------------------------------------- the sound cues on PipeWire

# The flight with and without the cues, and the pitch latency, on
# PipeWire's PulseAudio service (with its session manager, on a session bus
# of its own, as the device tests start it) instead of PulseAudio.
pipewire=""
if [ "$sound" = "null sink" ] && command -v pipewire >/dev/null && command -v pipewire-pulse >/dev/null &&
  command -v wireplumber >/dev/null; then
  "$bin/cue_latency" --pipewire "$work/pipewire.txt" >/dev/null 2>"$work/pipewire.err" &
  pipewire_pid=$!
  pids+=($pipewire_pid)
  if wait_until 300 0.1 test -s "$work/pipewire.txt"; then
    pipewire="PipeWire"
    pulse_server=$PULSE_SERVER
    PULSE_SERVER=$(sed -n 1p "$work/pipewire.txt")
    pipewire_monitor=$(sed -n 2p "$work/pipewire.txt")
    # A reader on its monitor too, as on PulseAudio's.
    parec --raw -d "$pipewire_monitor" >/dev/null 2>&1 &
    pipewire_reader=$!
    log "the cues on PipeWire: $stress_runs pairs of flights, $cue_changes changes of pitch"
    for ((r = 0; r < stress_runs; r++)); do
      fly p game game+cues
    done
    "$bin/cue_latency" "$stage/hoshiwatari-sound.so" "$pipewire_monitor" "$cue_changes" >"$work/pcues.txt" \
      2>"$work/pcues.err" || fail "cue_latency on PipeWire failed: $(tail -n3 "$work/pcues.err")"
    for v in $(awk '$1 == "latency_ms" {print $2}' "$work/pcues.txt"); do add pcue_latency "$v"; done
    add pcue_gap "$(awk '$1 == "longest_gap_ms" {print $2}' "$work/pcues.txt")"
    kill "$pipewire_reader" 2>/dev/null
    wait "$pipewire_reader" 2>/dev/null
    PULSE_SERVER=$pulse_server
  else
    fail "PipeWire did not start: $(tail -n3 "$work/pipewire.err")"
  fi
  kill "$pipewire_pid" 2>/dev/null
  wait "$pipewire_pid" 2>/dev/null
fi

# ------------------------------------ the sound cues on a loaded machine

# The flight with and without the cues, and the pitch latency with the
# longest gap inside the tone, while stress-ng keeps every processor busy.
stress=""
if [ "$sound" = "null sink" ] && command -v stress-ng >/dev/null; then
  stress="stress-ng --cpu $(nproc)"
  log "the cues under $stress: $stress_runs pairs of flights, $cue_changes changes of pitch"
  stress-ng --cpu "$(nproc)" --timeout 0 >/dev/null 2>&1 &
  stress_pid=$!
  pids+=($stress_pid)
  sleep 1
  for ((r = 0; r < stress_runs; r++)); do
    fly s game game+cues
  done
  "$bin/cue_latency" "$stage/hoshiwatari-sound.so" bench.monitor "$cue_changes" >"$work/scues.txt" \
    2>"$work/scues.err" || fail "cue_latency under stress failed: $(tail -n3 "$work/scues.err")"
  for v in $(awk '$1 == "latency_ms" {print $2}' "$work/scues.txt"); do add scue_latency "$v"; done
  add scue_gap "$(awk '$1 == "longest_gap_ms" {print $2}' "$work/scues.txt")"
  kill "$stress_pid" 2>/dev/null
  wait "$stress_pid" 2>/dev/null
fi

# --------------------------------------------------- where the time goes

log "the steps of the start-up, and a flight from inside"
QT_QPA_PLATFORM=offscreen HW_STAGE_DIR=$stage "$bin/startup_bench" "${paint_args[@]}" \
  --benchmark_format=csv >"$work/startup.csv" 2>"$work/startup.err" || fail "startup_bench failed: $(tail -n3 "$work/startup.err")"
"$bin/flight_profile" "$stage" "$profile_s" >"$work/profile.txt" 2>"$work/profile.err" ||
  fail "flight_profile failed: $(tail -n3 "$work/profile.err")"
step_ms() {
  awk -F, -v want="\"BM_$1" '
    index($1, want) == 1 && (index($1, "_median") || $1 == want "\"") {printf "%.2f", $3; exit}
  ' "$work/startup.csv"
}

# ------------------------------------------------------------- the table

# stats NAME: "median (min–max)" of a series, empty when it has none.
med() { tr ' ' '\n' <<<"${series[$1]:-}" | grep -v '^$' | sort -g | awk '{v[NR] = $1} END {
  if (NR == 0) exit; m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m}'; }
lo() { tr ' ' '\n' <<<"${series[$1]:-}" | grep -v '^$' | sort -g | head -n1; }
hi() { tr ' ' '\n' <<<"${series[$1]:-}" | grep -v '^$' | sort -g | tail -n1; }
count() { tr ' ' '\n' <<<"${series[$1]:-}" | grep -cv '^$'; }
stats() {
  local m
  m=$(med "$1")
  [ -n "$m" ] || { echo "—"; return; }
  awk -v m="$m" -v a="$(lo "$1")" -v b="$(hi "$1")" -v f="${2:-%.1f}" \
    'BEGIN {printf f " (" f "–" f ")", m, a, b}'
}
calc() { awk "BEGIN {printf \"$1\", $2}"; }
# verdict CONDITION-IN-AWK: PASS or MISS; in the smoke run only whether there is a figure.
verdict() {
  local have=$1 cond=$2
  if [ -z "$have" ]; then echo "NO FIGURE"; return; fi
  if [ $smoke -eq 1 ]; then echo "(smoke)"; return; fi
  awk "BEGIN {exit !($cond)}" && echo PASS || echo MISS
}
need() {
  for v in "$@"; do
    [ -n "$v" ] || return 1
  done
  echo yes
}

s_game=$(med start_game); s_idle=$(med start_idle); s_libs=$(med start_idle+libs)
m_game=$(med rss_game); m_idle=$(med rss_idle); m_libs=$(med rss_idle+libs)
c_off=$(med title_off); c_idle=$(med title_idle); c_tune=$(med title_tune)
f_game=$(med flight_game); f_busy=$(med flight_64hz)
w_tune=$(med wake_tune); w_paplay=$(med wake_paplay); c_paplay=$(med title_paplay)
w_flight=$(med fwake_game); w_busy=$(med fwake_64hz)
k_med=$(med click); k_max=$(hi click)
b_med=$(med click_idle); b_max=$(hi click_idle)

rows=()
row() { rows+=("$(printf '| %s | %s | %s | %s | %s | %s |' "$@")"); }
# cue_cost_rows WHERE PREFIX: what the cues add to a flight, in processor
# time and wakeups, from the flights PREFIXflight_* and PREFIXfwake_*.
cue_cost_rows() {
  local where=$1 p=$2 f_with f_without w_with w_without ok
  f_with=$(med "${p}flight_game+cues"); f_without=$(med "${p}flight_game")
  w_with=$(med "${p}fwake_game+cues"); w_without=$(med "${p}fwake_game")
  ok=$(need "$f_with" "$f_without")
  row "CPU, flight with sound cues$where (% of a core)" "$(stats "${p}flight_game+cues" %.2f)" \
    "$(stats "${p}flight_game" %.2f) no cues" "$([ -n "$ok" ] && calc '%+.2f %%' "$f_with - $f_without")" \
    "≤ no cues + 0.3 %" "$(verdict "$ok" "$f_with <= $f_without + 0.3")"
  ok=$(need "$w_with" "$w_without")
  row "Wakeups, flight with sound cues$where (per s, all threads)" "$(stats "${p}fwake_game+cues")" \
    "$(stats "${p}fwake_game") no cues" "$([ -n "$ok" ] && calc '%+.1f' "$w_with - $w_without")" "≤ no cues + 40" \
    "$(verdict "$ok" "$w_with <= $w_without + 40")"
}

ok=$(need "$s_game" "$s_idle")
row "Start-up to first paint (ms)" "$(stats start_game)" "$(stats start_idle) idle" \
  "$([ -n "$ok" ] && calc '%.2f ×' "$s_game / $s_idle")" "≤ 1.10 × idle" \
  "$(verdict "$ok" "$s_game <= 1.10 * $s_idle")"
ok=$(need "$m_game" "$m_idle")
row "Peak resident memory (MB)" "$(stats rss_game)" "$(stats rss_idle) idle" \
  "$([ -n "$ok" ] && calc '%+.1f MB' "$m_game - $m_idle")" "≤ idle + 8 MB" \
  "$(verdict "$ok" "$m_game <= $m_idle + 8")"
ok=$(need "$c_off" "$c_idle")
row "CPU, title, ＢＧＭ off (% of a core)" "$(stats title_off %.2f)" "$(stats title_idle %.2f) idle" "—" \
  "0.0 %" "$(verdict "$ok" "$c_off < 0.05")"
if [ "$sound" = "null sink" ]; then
  ok=$(need "$c_tune")
  row "CPU, title, tune looping (% of a core)" "$(stats title_tune %.2f)" "$(stats title_paplay %.2f) paplay" "—" \
    "≤ 0.3 %" "$(verdict "$ok" "$c_tune <= 0.3")"
  ok=$(need "$w_tune" "$w_paplay")
  row "Wakeups, title, tune looping (per s, all threads)" "$(stats wake_tune)" "$(stats wake_paplay) paplay" \
    "$([ -n "$ok" ] && calc '%.2f ×' "$w_tune / ($w_paplay > 0 ? $w_paplay : 0.1)")" "≤ 2 × paplay" \
    "$(verdict "$ok" "$w_tune <= 2 * $w_paplay")"
else
  row "CPU, title, tune looping (% of a core)" "no server" "—" "—" "≤ 0.3 %" "—"
  row "Wakeups, title, tune looping (per s, all threads)" "no server" "—" "—" "≤ 2 × paplay" "—"
fi
ok=$(need "$f_game" "$f_busy")
row "CPU, flight with stars (% of a core)" "$(stats flight_game %.2f)" "$(stats flight_64hz %.2f) 64 Hz" \
  "$([ -n "$ok" ] && calc '%.2f ×' "$f_game / $f_busy")" "≤ 0.9 × 64 Hz" \
  "$(verdict "$ok" "$f_game <= 0.9 * $f_busy")"
ok=$(need "$w_flight" "$w_busy")
row "Wakeups, flight with stars (per s, all threads)" "$(stats fwake_game)" "$(stats fwake_64hz) 64 Hz" \
  "$([ -n "$ok" ] && calc '%.2f ×' "$w_flight / $w_busy")" "≤ 64 Hz" \
  "$(verdict "$ok" "$w_flight <= $w_busy")"
cue_cost_rows "" ""
# Judged against the bare window's answer in this same run: the X server's
# and the probe's share of the time moves with the machine's load.
ok=$(need "$k_med" "$k_max" "$b_med" "$b_max")
row "Click to pixels (ms), $(count click)+$(count click_idle) presses" \
  "$([ -n "$ok" ] && calc 'median %.2f, max %.2f' "$k_med / 1000, $k_max / 1000")" \
  "$([ -n "$ok" ] && calc 'median %.2f, max %.2f idle' "$b_med / 1000, $b_max / 1000")" \
  "$([ -n "$ok" ] && calc '%.2f ×, %.2f ×' "$k_med / $b_med, $k_max / $b_max")" \
  "median, max ≤ 1.2 × idle" "$(verdict "$ok" "$k_med <= 1.2 * $b_med && $k_max <= 1.2 * $b_max")"
ok=$(need "$paint_flight_540" "$paint_flight_1080")
row "Paint, flight frame (µs)" "$paint_flight_540 at 540, $paint_flight_1080 at 1080" "—" "—" "≤ 1000 at 1080" \
  "$(verdict "$ok" "$paint_flight_1080 <= 1000")"
ok=$(need "$paint_end_540" "$paint_end_1080")
row "Paint, ending frame (µs)" "$paint_end_540 at 540, $paint_end_1080 at 1080" "—" "—" "≤ 1000 at 1080" \
  "$(verdict "$ok" "$paint_end_1080 <= 1000")"
if [ "$sound" = "null sink" ]; then
  q_med=$(med cue_latency); q_max=$(hi cue_latency)
  ok=$(need "$q_med" "$q_max")
  row "Cue pitch latency (ms), $(count cue_latency) changes" \
    "$([ -n "$ok" ] && calc 'median %.1f, max %.1f' "$q_med, $q_max")" "—" "—" "median ≤ 20, max ≤ 40" \
    "$(verdict "$ok" "$q_med <= 20 && $q_max <= 40")"
else
  row "Cue pitch latency (ms)" "no server" "—" "—" "median ≤ 20, max ≤ 40" "—"
fi
if [ -n "$pipewire" ]; then
  cue_cost_rows ", PipeWire" p
  qp_max=$(hi pcue_latency); qp_med=$(med pcue_latency); pgap=$(hi pcue_gap)
  ok=$(need "$qp_med" "$qp_max" "$pgap")
  row "Cue pitch latency (ms), $(count pcue_latency) changes, PipeWire" \
    "$([ -n "$ok" ] && calc 'median %.1f, max %.1f; longest gap %.2f' "$qp_med, $qp_max, $pgap")" "—" "—" \
    "median ≤ 20, max ≤ 40, no gap of 1 ms" "$(verdict "$ok" "$qp_med <= 20 && $qp_max <= 40 && $pgap < 1")"
fi
if [ -n "$stress" ]; then
  cue_cost_rows ", $stress" s
  qs_max=$(hi scue_latency); qs_med=$(med scue_latency); gap=$(hi scue_gap)
  ok=$(need "$qs_max" "$gap")
  row "Cue pitch latency (ms), $(count scue_latency) changes, $stress" \
    "$([ -n "$ok" ] && calc 'median %.1f, max %.1f; longest gap %.2f' "$qs_med, $qs_max, $gap")" "—" "—" \
    "max ≤ 60, no gap of 1 ms" "$(verdict "$ok" "$qs_max <= 60 && $gap < 1")"
fi
ok=$(need "$tick_p99" "$tick_max")
row "Gravity tick lateness (ms)" "p99 $tick_p99, max $tick_max" "—" "—" "p99 ≤ 2" \
  "$(verdict "$ok" "$tick_p99 <= 2")"
ok=$(need "$tick_last" "$tick_ideal")
row "Gravity, last tick (ms)" "$tick_last (ideal $tick_ideal, ${tick_drift:+$tick_drift late})" "—" "—" \
  "within 30 of ideal" "$(verdict "$ok" "($tick_last - $tick_ideal) <= 30 && ($tick_ideal - $tick_last) <= 30")"

echo
echo "ホシワタリ benchmarks$([ $smoke -eq 1 ] && echo ' (smoke run: figures not judged)')"
echo "Xvfb 1024x768 + openbox on $DISPLAY; sound: $sound${tune_state:+ ($tune_state)}; $(nproc) cores"
echo "medians (min–max); game runs alternate with baseline runs after a warm-up pair"
echo
echo "| Figure | Game | Baseline | Ratio | Target | Result |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "runs: start-up $(count start_game)+$(count start_idle), title CPU $(count title_off)+$(count title_idle)" \
  "(tune $(count title_tune)), flight CPU $(count flight_game)+$(count flight_game+cues)+$(count flight_64hz) with a click every" \
  "$flight_click_ms ms"
slowest() { tr ' ' '\n' <<<"${series[$1]:-}" | grep -v '^$' | sort -n | tail -n3 |
  awk '{printf("%s%.2f", (NR > 1 ? ", " : ""), $1 / 1000)}'; }
echo "click test: slowest presses $(slowest click) ms (idle baseline $(slowest click_idle) ms); a look at the screen every ${poll_us:-?} µs;" \
  "changes passed over as not the beat (stars, gravity ticks): $ignored"
echo "first paint of a new story page (stretching the picture again): ${paint_page_1080:-—} µs at 1080"

echo
echo "Where the time goes"
echo "- the idle baseline with the sound layer's libraries loaded ($sound_libs), which the game loads after its first paint:" \
  "first paint $(stats start_idle+libs), peak memory $(stats rss_idle+libs) MB"
echo "- start-up steps the baseline does not take (offscreen, ms each): wing pictures $(step_ms WingPictures)," \
  "window icon $(step_ms WindowIcon), title picture load $(step_ms LoadTitlePicture)," \
  "its stretch $(step_ms StretchTitlePicture); after the first paint, on the sound thread: tune decode $(step_ms DecodeTune)"
echo "- four star discs (on a fractional box / on whole pixels): $(paint_us StarDiscs 0 %.1f) / $(paint_us StarDiscs 1 %.1f) µs;" \
  "the hero stretched anew: $(paint_us HeroStretch) µs; a star tick's paint at 382 x 345:" \
  "$(paint_us StarTickPaint 1) µs (whole frame $(paint_us StarTickPaint 0) µs)"
echo "- a flight from inside the game (flight_profile, main thread's processor time):"
sed 's/^/    /' "$work/profile.txt"

missing=0
for r in "${rows[@]}"; do
  case $r in *"NO FIGURE"*) missing=1 ;; esac
done
if [ ${#failures[@]} -gt 0 ] || [ $missing -eq 1 ]; then
  echo
  echo "problems:"
  printf '  %s\n' "${failures[@]}"
  [ $missing -eq 1 ] && echo "  a figure is missing"
  exit 1
fi
exit 0
