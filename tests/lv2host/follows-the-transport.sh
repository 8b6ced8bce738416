#!/usr/bin/env bash
# "Vandrel MIDI" as an LV2 plug-in in the reference host, jalv, on a JACK server of its own,
# with a transport master at 120 bpm. With "Video Sync" on "Free Run" its video plays and
# makes notes while the transport stands. On "Host Timeline" its video follows the
# transport: notes come through the whole of a ten-second roll (the host reports the
# transport only when it changes, so the plug-in must carry the last report from one
# block to the next), and none once the transport stops.
#
# The plug-in's states, a clip of moving stripes and each "Video Sync", are written by its
# own processor into state folders that jalv loads. Its MIDI out is read by jack_midi_dump,
# each line stamped with the moment it arrived.
#
# Usage: follows-the-transport.sh <path to the "Vandrel MIDI.lv2" bundle> <the vandrel_write_lv2_state program>
set -u
export LC_ALL=C                 # a decimal point in the time stamps, whatever the locale
bundle=$(realpath "$1")
writeState=$(realpath "$2")

work=$(mktemp -d)
log="$work/notes.log"           # the plug-in's MIDI out, a line per event: <arrival> <dump's line>

# The server's output first (on a busy machine, mostly its notes of late cycles), the
# plug-in's MIDI last; the failure is said again at the end.
fail()
{
    echo "FAILED: $*"
    for file in "$work/jackd.log" "$work/transport.log" "$work"/jalv-*.log "$work/dump.err" "$log"; do
        [ -s "$file" ] && { echo "--- ${file#"$work"/}"; awk 1 "$file"; }
    done
    echo "FAILED: $*"
    exit 1
}

# The plug-in is found only in a folder of this run's own; every JACK client of the run
# talks to its server alone (and never starts one of its own), and none to the display.
mkdir -p "$work/lv2"
ln -s "$bundle" "$work/lv2/"
export LV2_PATH="$work/lv2"
export JACK_DEFAULT_SERVER="vandrel-lv2-$$" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
unset DISPLAY

serverPid=""
transportPid=""
dumpPid=""
stampPid=""
jalvPid=""
watchdog=""

# Gives a process up to <tries> quarter seconds to end by itself, then kills it. Returns
# its status, or 1 when it had to be killed.
endProcess() # <pid> <tries>
{
    for _ in $(seq 1 "$2"); do
        kill -0 "$1" 2>/dev/null || { wait "$1"; return; }
        sleep 0.25
    done
    kill -9 "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    return 1
}

# jalv quits when its commands end.
stopJalv()
{
    [ -n "$jalvPid" ] || return 0
    exec 3>&-
    local pid=$jalvPid
    jalvPid=""
    endProcess "$pid" 40
}

# jack_transport too; a signal could catch it inside a call to the server and hang it.
# The monitor ends on a signal, and its stamper with it.
finish()
{
    [ -n "$watchdog" ] && kill "$watchdog" 2>/dev/null
    stopJalv
    exec 4>&-
    [ -n "$transportPid" ] && endProcess "$transportPid" 20
    [ -n "$dumpPid" ] && kill "$dumpPid" 2>/dev/null && endProcess "$dumpPid" 20
    [ -n "$stampPid" ] && endProcess "$stampPid" 20
    [ -n "$serverPid" ] && kill "$serverPid" 2>/dev/null && endProcess "$serverPid" 20
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for tool in jackd jack_wait jack_lsp jack_connect jack_transport jack_midi_dump jalv ffmpeg; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
[ -f "$bundle/manifest.ttl" ] || fail "no LV2 bundle at $bundle"

#------------------------------------------------------------------------------
# Diagonal stripes that move across the picture, so that every part of every scan bar
# turns light and dark several times a second; and a state for each "Video Sync".
ffmpeg -loglevel error -y -f lavfi -i "nullsrc=size=320x180:rate=25,geq=lum='if(lt(mod(X+Y+120*T\,80)\,40)\,230\,20)':cb=128:cr=128" \
    -t 20 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "$work/Stripes.mp4" || fail "ffmpeg"
"$writeState" "$work/host-timeline" "$work/Stripes.mp4" 0 || fail "no Host Timeline state"
"$writeState" "$work/free-run" "$work/Stripes.mp4" 1 || fail "no Free Run state"

#------------------------------------------------------------------------------
# The server: a dummy sound card in real time, 512 frames at 48 kHz (10.7 ms a cycle).
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
serverPid=$!
touch "$work/clients"

# Should this script be killed outright, with no chance to clean up, what it started still
# goes when it has gone: the clients at once, the server cleanly.
( while kill -0 $$ 2>/dev/null; do sleep 1; done; xargs kill -9 <"$work/clients"; kill "$serverPid"; rm -rf "$work" ) >/dev/null 2>&1 &
watchdog=$!

jack_wait -w -t 20 >/dev/null 2>&1 || fail "the JACK server did not start"

# The transport master takes its commands from a pipe that stays open on descriptor 4.
mkfifo "$work/transport.in"
jack_transport <"$work/transport.in" >"$work/transport.log" 2>&1 &
transportPid=$!
echo "$transportPid" >>"$work/clients"
exec 4>"$work/transport.in"
transport() { echo "$*" >&4; }
transport master
transport tempo 120

# The MIDI monitor, its lines stamped as they come (line-buffered, so each comes at once).
mkfifo "$work/dump.out"
stdbuf -oL jack_midi_dump -a notes >"$work/dump.out" 2>"$work/dump.err" 4>&- &
dumpPid=$!
echo "$dumpPid" >>"$work/clients"
while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done <"$work/dump.out" >"$log" 4>&- &
stampPid=$!

# Waits up to <tries> quarter seconds for a JACK port.
waitForPort() # <port> <tries>
{
    for _ in $(seq 1 "$2"); do
        jack_lsp 2>/dev/null | grep -q -x "$1" && return 0
        sleep 0.25
    done
    return 1
}

# Runs the plug-in in jalv with a state, as client <name>, into the monitor. Its commands
# come from a pipe that stays open on descriptor 3; closing it quits jalv.
startJalv() # <name> <state folder>
{
    mkfifo "$work/jalv-$1.in"
    stdbuf -oL jalv -x -n "$1" -l "$2" urn:vandrel:vandrel-midi <"$work/jalv-$1.in" >"$work/jalv-$1.log" 2>&1 4>&- &
    jalvPid=$!
    echo "$jalvPid" >>"$work/clients"
    exec 3>"$work/jalv-$1.in"
    waitForPort "$1:out" 80 || fail "jalv shows no MIDI out port \"$1:out\" within 20 s"
    waitForPort "notes:input" 40 || fail "the MIDI monitor has no input port"
    jack_connect "$1:out" notes:input || fail "cannot connect $1:out to the MIDI monitor"
}

# Note-ons (a status of 9n with a velocity above 0) that arrived from <from> to <to> seconds
# after the moment <base>.
noteOns() # <base> <from> <to>
{
    awk -v base="$1" -v from="$2" -v to="$3" '
        $3 ~ /^9/ && $5 != "00" { t = $1 - base; if (t >= from && t < to) ++n }
        END { print n + 0 }' "$log"
}

now() { echo "$EPOCHREALTIME"; }
waitUntil() { while awk -v a="$(now)" -v b="$1" 'BEGIN { exit !(a < b) }'; do sleep 0.05; done; }   # <moment>
after() { awk -v a="$1" -v d="$2" 'BEGIN { printf "%.6f", a + d }'; }                               # <moment> <seconds>

#------------------------------------------------------------------------------
# "Free Run": notes while the transport stands. Once the first has come (the plug-in has
# loaded its state and opened its video), two seconds hold a steady stream.
startJalv vandrel-free "$work/free-run"
started=$(now)
first=""
for _ in $(seq 1 80); do
    [ "$(noteOns "$started" 0 1000)" -gt 0 ] && { first=$(now); break; }
    sleep 0.25
done
[ -n "$first" ] || fail "on Free Run, with the transport stopped, no note came within 20 s"
waitUntil "$(after "$first" 2)"
freeRun=$(noteOns "$first" 0 2)
[ "$freeRun" -ge 10 ] || fail "on Free Run, with the transport stopped, only $freeRun note-ons came in 2 s"
startup=$(awk -v a="$started" -v b="$first" 'BEGIN { printf "%.2f", b - a }')
echo "Free Run, transport stopped: the first note after $startup s, then $freeRun note-ons in 2 s"
stopJalv || fail "jalv quit with an error on Free Run"

#------------------------------------------------------------------------------
# "Host Timeline": notes in every two seconds of a ten-second roll from the start, and
# none after the stop. The plug-in is given the time it took to open its video on Free
# Run, and two seconds more, before the transport rolls. (Until the host first reports
# its transport the plug-in knows no timeline and runs its video free, so what it plays
# before the roll tells nothing.)
startJalv vandrel-host "$work/host-timeline"
waitUntil "$(after "$(now)" "$(after "$startup" 2)")"

transport locate 0
played=$(now)
transport play
waitUntil "$(after "$played" 10)"
stopped=$(now)
transport stop

# A note-on the plug-in made in the last blocks before the stop reached it, or one still
# on its way through the monitor, comes a little after the command: a busy machine may
# be slow to run jack_transport and the monitor's printing. Half a second is let pass.
grace=0.5
waitUntil "$(after "$stopped" 3.5)"

windows=""
emptyWindow=""
for from in 0 2 4 6 8; do
    count=$(noteOns "$played" "$from" $(( from + 2 )))
    windows+=" ${from}-$(( from + 2 )) s: $count;"
    [ "$count" -ge 3 ] || emptyWindow="${emptyWindow:-$from}"
done
afterStop=$(noteOns "$stopped" "$grace" 3.5)
echo "Host Timeline, note-ons while rolling:$windows from $grace s to 3.5 s after the stop: $afterStop"

[ -z "$emptyWindow" ] || fail "on Host Timeline the notes did not follow the rolling transport: from" \
                             "$emptyWindow s after play came fewer than 3 note-ons in 2 s (note-ons by time:$windows)"
[ "$afterStop" -eq 0 ] || fail "on Host Timeline, $afterStop note-ons came from $grace s to 3.5 s after" \
                               "the transport stopped"
stopJalv || fail "jalv quit with an error on Host Timeline"

echo "Vandrel MIDI followed the transport in jalv"
