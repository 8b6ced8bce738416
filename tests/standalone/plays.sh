#!/usr/bin/env bash
# The standalone instrument worked as a hand works it, on a display and a sound card: it
# starts and plays into the card, a sample and a video come in through its own file
# dialogs, the header shows the new video running free from its start, a scan bar is
# switched on and dragged on the playing video, a preset is saved and loaded again from
# the presets chip, the view switch shows the granular view, whose grains the video's
# notes play (counted, drawn and heard), "Video Play" stops and restarts the video's time,
# and a file that is no video gets a message box. A screenshot of each view and of the
# message box goes to the folder given; the program runs on for at least 10 s without a
# word of complaint and quits cleanly when its window is closed.
#
# The sound card is a sound server of the script's own with a silent sink, which takes
# the program's sound at the pace of a real card; the program reaches it through ALSA.
# Text on the screen is read with OCR, pictures from their pixels.
#
# Usage: plays.sh <path to the Vandrel program> <folder for the screenshots>
set -u
program=$(realpath "$1")
shots=$(realpath -m "$2")

fail() { echo "FAILED: $*"; [ -n "${log:-}" ] && [ -f "$log" ] && { echo "--- program output"; cat "$log"; }; exit 1; }

[ -n "${DISPLAY:-}" ] || fail "no display (run under xvfb-run)"
for tool in xdotool ffmpeg pulseaudio pactl tesseract; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

work=$(mktemp -d)
home="$work/home"             # the program's settings and presets stay out of the user's home
media="$work/media"
log="$work/out.log"
sound="$work/sound"           # the sound server's home, runtime and state
mkdir -p "$home" "$media" "$shots" "$sound/home" "$sound/runtime" "$sound/state"
pid=""
serverPid=""
watchdog=""

finish()
{
    [ -n "$watchdog" ] && kill "$watchdog" 2>/dev/null
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    if [ -n "$serverPid" ]; then
        kill "$serverPid" 2>/dev/null
        wait "$serverPid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

#------------------------------------------------------------------------------
# A moving test picture with sound, and a sample with a shape to its waveform.
ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=640x360:rate=30 -f lavfi -i sine=frequency=220:sample_rate=44100 \
    -t 12 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest "$media/Harbour.mp4" || fail "ffmpeg"
ffmpeg -loglevel error -y -f lavfi \
    -i "aevalsrc=0.8*sin(2*PI*196*t)*(0.55+0.45*sin(2*PI*t/7))*exp(-1.5*mod(t\,1.7)):s=22050:d=8" \
    -c:a pcm_s16le "$media/Swell.wav" || fail "ffmpeg"
videoSeconds=12

#------------------------------------------------------------------------------
# The sound card: a PulseAudio server of this run's own, with no configuration but a null
# sink (which consumes sound in real time, as a card does) and a socket in the run's
# folder. It runs without a display or a session bus so that it starts nothing beside it.
socket="$sound/runtime/native"
soundEnv=(HOME="$sound/home" XDG_CONFIG_HOME="$sound/home/.config" XDG_RUNTIME_DIR="$sound/runtime"
          PULSE_RUNTIME_PATH="$sound/runtime" PULSE_STATE_PATH="$sound/state" PULSE_SERVER="unix:$socket")

# Runs a sound client (pactl, ffmpeg) against the run's server, keeping its cookie there too.
withSound() { env "${soundEnv[@]}" "$@"; }

env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS "${soundEnv[@]}" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --realtime=no --high-priority=no \
               --log-target=stderr --load="module-null-sink sink_name=vandrel_out rate=44100" \
               --load="module-native-protocol-unix auth-anonymous=1 socket=$socket" >"$work/sound.log" 2>&1 &
serverPid=$!

for _ in $(seq 1 40); do
    withSound pactl info >/dev/null 2>&1 && break
    kill -0 "$serverPid" 2>/dev/null || fail "the sound server stopped: $(cat "$work/sound.log")"
    sleep 0.25
done
withSound pactl info >/dev/null 2>&1 || fail "the sound server did not start: $(cat "$work/sound.log")"

# ALSA's default device, in the program's home, is the pulse plugin, which finds the server
# through PULSE_SERVER.
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "$home/.asoundrc"

(cd "$media" && HOME="$home" PULSE_SERVER="unix:$socket" XDG_RUNTIME_DIR="$sound/runtime" exec "$program") >"$log" 2>&1 &
pid=$!
started=$(date +%s)

# Should this script be killed outright, with no chance to clean up, the program and the
# server still go when it has gone.
( while kill -0 $$ 2>/dev/null; do sleep 1; done; kill "$pid" "$serverPid" 2>/dev/null ) >/dev/null 2>&1 &
watchdog=$!

window=""
for _ in $(seq 1 60); do
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || fail "Vandrel exited early"
    window=$(xdotool search --onlyvisible --name '^Vandrel$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
done
[ -n "$window" ] || fail "no Vandrel window appeared within 30 s"

# The program plays into the card: the server has a stream of this very process on its
# sink, running (not corked). Without one no audio callback runs, and nothing below sounds.
streamOfProgram()
{
    withSound pactl list sink-inputs 2>/dev/null | awk -v pid="$pid" '
        /^Sink Input #/ { if (mine && running) found = 1; mine = 0; running = 0 }
        /Corked: no/ { running = 1 }
        index($0, "application.process.id = \"" pid "\"") { mine = 1 }
        END { if (mine && running) found = 1; exit !found }'
}
for _ in $(seq 1 40); do
    streamOfProgram && break
    sleep 0.25
done
streamOfProgram || fail "Vandrel plays no sound stream into the test's sound card, so its audio callback does not run;" \
                        "the server has: $(withSound pactl list sink-inputs 2>&1)"
sleep 1

#------------------------------------------------------------------------------
# Where things are. The window holds the 1200 x 800 editor at its bottom, inside a thin
# border; the places below are the editor's own layout at that size (its fonts are part
# of the program, so they do not move from one machine to another).
eval "$(xdotool getwindowgeometry --shell "$window")"
border=$(( (WIDTH - 1200) / 2 ))
ex=$(( X + border ))
ey=$(( Y + HEIGHT - 800 - border ))

grainSegment=(350 28); videoSegment=(280 28)
videoChip=(480 28); sampleChip=(600 28); presetChip=(975 28)
barTab2=(904 84); barOnToggle=(830 150)
canvasCentre=(392 269); dragTarget=(468 388)        # normalised (0.5, 0.5) and (0.6, 0.78) of a 16:9 picture
videoPlayToggle=(172 723)                           # in the "Video" group of the "Scan & MIDI" tab
grainModeBox=(90 658); playVideoNotesToggle=(92 723)    # in the "Engine" group of the "Grains" tab

# The header's status, right of the chips: the time over the duration, and under them the
# clock that the video follows in small capitals.
statusArea=(1006 0 180 56)
# The granular view's screen: its header line (the readout ends at the right) and the
# rectangle in which the grains are drawn.
heroTop=(38 76 906 364)                             # from the header line to the screen's bottom
readout=(644 0 264 20)                              # within heroTop
wave=(18 56 868 248)                                # within heroTop: the wave's width, above the size window

# (Without --sync, which would wait for a move that never comes when the pointer is there already.)
at() { xdotool mousemove $(( ex + $1 )) $(( ey + $2 )); sleep 0.1; }
click() { at "$1" "$2"; xdotool click 1; sleep 0.4; }

# A part of the screen into a picture file. (A high frame rate only makes ffmpeg's look at
# its input short; one frame is taken.)
grabScreen() # <x> <y> <width> <height> <file>
{
    ffmpeg -loglevel error -y -f x11grab -framerate 1000 -draw_mouse 0 -video_size "$3x$4" -i "$DISPLAY+$1,$2" \
        -frames:v 1 "$5"
}
grab() { grabScreen $(( ex + $1 )) $(( ey + $2 )) "$3" "$4" "$5"; }   # <x> <y> <w> <h> <file>, in the editor

# The window, or the editor alone, with the pointer parked on the empty bottom of the card.
screenshot() # <file> [editor]
{
    at 600 790
    sleep 0.3
    if [ "${2:-}" = editor ]; then
        grab 0 0 1200 800 "$1"
    else
        grabScreen "$X" "$Y" "$WIDTH" "$HEIGHT" "$1"
    fi
}

# A part of the editor as raw pixels, to compare one moment with another.
pixels() { ffmpeg -loglevel error -f x11grab -framerate 1000 -video_size "$3x$4" -i "$DISPLAY+$(( ex + $1 )),$(( ey + $2 ))" -frames:v 1 -f rawvideo - | md5sum; }

# Light text on the dark editor, made ready for OCR from a picture: the part given is made
# grey, its grey levels from <from> up stretched by <gain> (what is darker goes black) and
# turned dark on light; then for each <scale>:<cut> it is enlarged that many times and cut
# to black and white at that level, into <name>-1.png, <name>-2.png and so on.
prepareText() # <picture> <crop w:h:x:y> <from> <gain> <name> <scale>:<cut>...
{
    local picture=$1 crop=$2 from=$3 gain=$4 name=$5
    shift 5
    local graph="[0]crop=$crop,format=gray,lut=y='clip((val-$from)*$gain,0,255)',negate,split=$#" outputs=() n
    for n in $(seq 1 $#); do graph+="[part$n]"; done
    n=0
    for step in "$@"; do
        n=$(( n + 1 ))
        graph+=";[part$n]scale=iw*${step%:*}:ih*${step%:*}:flags=lanczos,lut=y='if(gt(val,${step#*:}),255,0)'[text$n]"
        outputs+=(-map "[text$n]" "$name-$n.png")
    done
    ffmpeg -loglevel error -y -i "$picture" -filter_complex "$graph" "${outputs[@]}"
}

# Each prepared picture read by tesseract as one line of the characters allowed: a line of
# output for each. (One run reads them all: starting it is most of its time.)
readText() # <characters> <picture>...
{
    printf '%s\n' "${@:2}" > "$work/pages.txt"
    OMP_THREAD_LIMIT=1 tesseract "$work/pages.txt" - --psm 7 -c tessedit_char_whitelist="$1" 2>/dev/null | tr -d '\n' | tr '\f' '\n'
    echo
}

# The header's status, its time read twice, at two enlargements: statusTime gets the time
# shown ("01:15.50") when both readings agree, statusPicture the status's pixels, statusSeen
# a moment just after the picture was taken (from now(); ffmpeg may take a while to start on
# a loaded machine, so the moment before it tells less), and with "clock", statusClock the
# clock's words (letters only). Returns non-zero when no time that both readings agree on
# is there.
readStatus() # [clock]
{
    grab "${statusArea[@]}" "$work/status.png" || return 1
    statusSeen=$(now)
    statusPicture=$(md5sum < "$work/status.png")
    prepareText "$work/status.png" 180:26:0:6 16 1 "$work/time" 6:160 4:128 || return 1
    local times
    times=$(readText '0123456789:./' "$work/time-1.png" "$work/time-2.png" | grep -o -E '^[0-9]{2}:[0-9]{2}\.[0-9]{2}')
    statusTime=$(head -n 1 <<< "$times")
    if [ "${1:-}" = clock ]; then
        prepareText "$work/status.png" 180:14:0:31 16 1 "$work/clock" 6:230 || return 1
        statusClock=$(readText 'ABCDEFGHIJKLMNOPQRSTUVWXYZ()' "$work/clock-1.png" | tr -c -d 'A-Z')
    fi
    [ "$(wc -l <<< "$times")" -eq 2 ] && [ "$(uniq <<< "$times" | wc -l)" -eq 1 ]
}

# Reads the status until it shows a time, for up to <tries> attempts a quarter second apart.
waitForStatus() # <tries> [clock]
{
    for _ in $(seq 1 "$1"); do
        readStatus "${2:-}" && return 0
        sleep 0.25
    done
    return 1
}

seconds() { awk -F: '{ printf "%.2f", $1 * 60 + $2 }' <<< "$1"; }      # of a time read, "01:15.50"
now() { date +%s.%N; }
# The seconds from one moment to another (from now()).
between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
# Whether a <= b + slack, for decimals.
atMost() { awk -v a="$1" -v b="$2" -v slack="${3:-0}" 'BEGIN { exit !(a <= b + slack) }'; }    # <a> <b> [slack]

# "Free run  (no host)": the video's own clock, in a program that has no host.
freeRunWithoutHost() { grep -q -E 'FREERUN.?NOHOST' <<< "$statusClock"; }

# The granular readout, read from a picture of the granular view's top (heroTop) at two
# enlargements: a line of words for each.
readoutLines() # <picture>
{
    prepareText "$1" "${readout[2]}:${readout[3]}:${readout[0]}:${readout[1]}" 26 5 "$work/readout" 5:140 7:140 || return
    readText 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789% ' "$work/readout-1.png" "$work/readout-2.png"
}

# The readout's grain count, from both readings: "grains" when both find more than none,
# "none" when both find none, else nothing. Small capitals read this small may come out as
# look-alike letters (O for 0, S for 5, B for 8); only none or more than none counts here.
grainCount() # <picture>
{
    readoutLines "$1" | awk '
        { count = ""; for (i = 2; i <= NF; ++i) if ($i == "GRAINS") { count = $(i - 1); break }
          if (count ~ /^[0O]+$/) none++; else if (count ~ /^[0-9A-Z%]+$/ && length(count) <= 4) some++ }
        END { if (some == 2) print "grains"; else if (none == 2) print "none" }'
}

# Pixels of the grains' dots in the wave's rectangle: the warm accent colour (red well above
# blue) that the grey waveform and the spray window's faint tint never reach. The position
# handle, a line of that colour from top to bottom, is left out by its columns.
grainDots() # <picture>
{
    ffmpeg -loglevel error -i "$1" -vf "crop=${wave[2]}:${wave[3]}:${wave[0]}:${wave[1]}" -pix_fmt rgb24 -f rawvideo - |
        od -An -v -tu1 -w$(( wave[2] * 3 )) | awk -v w="${wave[2]}" '
            { for (x = 0; x < w; ++x) { r = $(3 * x + 1); b = $(3 * x + 3); if (r - b > 30 && r > 60) ++c[x] } }
            END { t = 0; for (x = 0; x < w; ++x) if (c[x] < NR / 2) t += c[x]; print t + 0 }'
}

# Watches the granular view, for up to <tries> quarter seconds, until it shows grains
# ("some": their dots drawn and the readout counting more than none) or "none" (next to
# no dot, and a readout of none). Leaves the count of dot pixels it saw last in dots.
grainsShow() # <some|none> <tries>
{
    for _ in $(seq 1 "$2"); do
        grab "${heroTop[@]}" "$work/hero.png"
        dots=$(grainDots "$work/hero.png")
        if [ "$1" = some ]; then
            [ "$dots" -ge 50 ] && [ "$(grainCount "$work/hero.png")" = grains ] && return 0
        else
            [ "$dots" -lt 10 ] && [ "$(grainCount "$work/hero.png")" = none ] && return 0
        fi
        sleep 0.25
    done
    return 1
}

# The loudest peak of what the card played in one second, in dB (its monitor, recorded).
loudestPeak()
{
    withSound ffmpeg -hide_banner -nostats -f pulse -i vandrel_out.monitor -t 1 -af volumedetect -f null - 2>&1 |
        sed -n 's/.*max_volume: \(-\{0,1\}[0-9.]*\) dB.*/\1/p'
}

# Prints the first visible window whose name matches, waiting up to <tries> quarter seconds.
waitForWindow() # <name pattern> <tries>
{
    local found=""
    for _ in $(seq 1 "$2"); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$found" ] && break
        sleep 0.25
    done
    echo "$found"
}

# Waits for a dialog of that title, types the path (or name) into its file box and confirms.
answerDialog() # <title> <text>
{
    local dialog
    dialog=$(waitForWindow "^$1\$" 40)
    [ -n "$dialog" ] || fail "no \"$1\" dialog"

    local DX DY DW DH
    eval "$(xdotool getwindowgeometry --shell "$dialog" | sed -e 's/^X=/DX=/' -e 's/^Y=/DY=/' -e 's/^WIDTH=/DW=/' -e 's/^HEIGHT=/DH=/')"
    xdotool mousemove $(( DX + DW / 2 )) $(( DY + DH - 64 )); sleep 0.1; xdotool click 1
    sleep 0.3
    xdotool key ctrl+a BackSpace
    xdotool type --delay 10 "$2"
    xdotool key Return
    sleep 0.4
    # A path first moves the dialog to its folder; a second Return takes the file.
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && xdotool key Return
    for _ in $(seq 1 40); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.25
    done
    fail "the \"$1\" dialog did not close"
}

# A line of a menu that opens as a window of its own under the pointer's click: a 2 px
# border, then <count> lines of equal height.
chooseMenuLine() # <menu name pattern> <line, 1 for the first> <count>
{
    local menu
    menu=$(waitForWindow "$1" 16)
    [ -n "$menu" ] || fail "the menu did not open"

    local MX MY MH
    eval "$(xdotool getwindowgeometry --shell "$menu" | sed -n -e 's/^X=/MX=/p' -e 's/^Y=/MY=/p' -e 's/^HEIGHT=/MH=/p')"
    local line=$(( (MH - 4) / $3 ))
    xdotool mousemove $(( MX + 30 )) $(( MY + 2 + ($2 - 1) * line + line / 2 ))
    sleep 0.2
    xdotool click 1
    sleep 0.4
}

# The presets chip's menu opens under it, a window of its own: a 2 px border, then lines
# 16 px high, the saving line first, a 10 px separator, then the presets.
choosePresetLine() # <line, 1 for the first>
{
    click "${presetChip[@]}"
    local menu
    menu=$(waitForWindow '^menu$' 16)
    [ -n "$menu" ] || fail "the presets menu did not open"

    local MX MY
    eval "$(xdotool getwindowgeometry --shell "$menu" | sed -n -e 's/^X=/MX=/p' -e 's/^Y=/MY=/p')"
    local y=$(( MY + 10 ))
    [ "$1" -gt 1 ] && y=$(( MY + 2 + 16 + 10 + 8 + ($1 - 2) * 16 ))
    xdotool mousemove $(( MX + 30 )) "$y"
    sleep 0.2
    xdotool click 1
    sleep 0.4
}

presetValue() # <file> <parameter id>
{
    sed -n "s/.*id=\"$2\" value=\"\([^\"]*\)\".*/\1/p" "$1"
}

near() # <value> <expected> <tolerance>
{
    awk -v v="$1" -v e="$2" -v t="$3" 'BEGIN { d = v - e; if (d < 0) d = -d; exit !(v != "" && d <= t) }'
}

#------------------------------------------------------------------------------
# Files through the chips' dialogs: the sample first, while the chips stand where they
# stand without files.
click "${sampleChip[@]}"
answerDialog "Load an audio sample" "$media/Swell.wav"
click "${videoChip[@]}"
answerDialog "Load a video" "$media/Harbour.mp4"
loaded=$(now)

# The new video runs on the program's own clock, from its start: the header says "free run
# (no host)", and the time is no more than the time since the dialog closed, give or take
# the dialog's own closing. (A sound card's clock taken for a host's would say "host sync"
# and the time since the card started.)
waitForStatus 16 clock || fail "the header shows no time for the video"
freeRunWithoutHost || fail "the header's status reads \"$statusClock\", not FREE RUN (NO HOST)"
atMost "$(seconds "$statusTime")" "$(between "$loaded" "$statusSeen")" 1.5 \
    || fail "the new video's time is $statusTime, $(between "$loaded" "$statusSeen") s after it was loaded"
echo "The new video: $statusTime, $(between "$loaded" "$statusSeen") s after it was loaded ($statusClock)"
sleep 1

# The video plays: its picture changes from one moment to the next.
before=$(pixels 14 56 756 426)
sleep 1
[ "$(pixels 14 56 756 426)" != "$before" ] || fail "the video does not play"

# Bar 2 switched on in the inspector, then dragged by its middle on the canvas.
click "${barTab2[@]}"
click "${barOnToggle[@]}"
sleep 1                                                 # the analyser measures it, the canvas shows it
at "${canvasCentre[@]}"
xdotool mousedown 1
for step in $(seq 1 12); do
    xdotool mousemove $(( ex + canvasCentre[0] + (dragTarget[0] - canvasCentre[0]) * step / 12 )) \
                      $(( ey + canvasCentre[1] + (dragTarget[1] - canvasCentre[1]) * step / 12 ))
    sleep 0.03
done
xdotool mouseup 1
sleep 1

# A preset of this sound, saved from the chip's menu under a name of our own.
presets="$home/Music/Vandrel/Presets"
choosePresetLine 1
answerDialog "Save preset" "Drift"
drift="$presets/Drift.vdpreset"
[ -f "$drift" ] || fail "no preset was saved ($(ls -R "$home/Music" 2>&1))"
near "$(presetValue "$drift" bar2_on)" 1 0.01 || fail "bar 2 is not on in the preset"
near "$(presetValue "$drift" bar2_x)" 0.6 0.03 || fail "bar 2 x is $(presetValue "$drift" bar2_x), not about 0.6"
near "$(presetValue "$drift" bar2_y)" 0.78 0.03 || fail "bar 2 y is $(presetValue "$drift" bar2_y), not about 0.78"

# Bar 2 off again, then the preset loaded from the menu brings it back: saved once more,
# the sound says so.
click "${barOnToggle[@]}"
choosePresetLine 2
choosePresetLine 1
answerDialog "Save preset" "Check"
[ -f "$presets/Check.vdpreset" ] || fail "the second preset was not saved"
near "$(presetValue "$presets/Check.vdpreset" bar2_on)" 1 0.01 || fail "loading the preset did not switch bar 2 on again"
choosePresetLine 3                                      # Check, then Drift: back to Drift

screenshot "$shots/standalone-video-view.png" editor
screenshot "$shots/standalone-window-video-view.png"

# The granular view, from the view switch.
header=$(pixels 250 13 141 30)
click "${grainSegment[@]}"
sleep 1.5
[ "$(pixels 250 13 141 30)" != "$header" ] || fail "the view switch did not change"
screenshot "$shots/standalone-granular-view.png" editor
screenshot "$shots/standalone-window-granular-view.png"

# Grains from the video's notes alone: "MIDI Notes", the second of the Grain Mode box's
# three choices, leaves out the drone, which plays whatever the video does.
click "${grainModeBox[@]}"
chooseMenuLine '^menu$' 2 3

# The notes of bars 1 and 2 come and go with the picture: a moment with grains is waited
# for. Then their dots are drawn, the readout counts them, and the card plays them.
at 600 790
grainsShow some 20 || fail "the granular view shows no grains for the video's notes: $dots pixels of their dots'" \
                        "colour, and the readout says \"$(readoutLines "$work/hero.png" | tail -n 1)\""
peak=$(loudestPeak)
[ -n "$peak" ] && awk -v p="$peak" 'BEGIN { exit !(p > -40) }' || fail "the grains are not heard: the card's loudest peak was ${peak:-not measured} dB"
echo "Grains: $dots pixels of their dots, a peak of $peak dB on the card"

# Without "Play Video Notes" nothing plays grains any more: once the last notes have faded
# (a 600 ms release), no dot is drawn and the readout counts none.
click "${playVideoNotesToggle[@]}"
at 600 790
grainsShow none 16 || fail "grains still play with \"Play Video Notes\" off: $dots pixels of their dots' colour," \
                          "and the readout says \"$(readoutLines "$work/hero.png" | tail -n 1)\""
click "${playVideoNotesToggle[@]}"

click "${videoSegment[@]}"
sleep 0.5

# "Video Play" off stops the video's time: the status stays as it is, to the pixel, and reads
# the same a second later. Switched on again, the time runs on from there.
click "${videoPlayToggle[@]}"
at 600 790
sleep 0.5
waitForStatus 8 || fail "the header shows no time for the video"
stoppedAt="$statusTime"; stoppedPicture="$statusPicture"
sleep 1
waitForStatus 8 || fail "the header shows no time for the video"
[ "$statusTime" = "$stoppedAt" ] && [ "$statusPicture" = "$stoppedPicture" ] \
    || fail "with \"Video Play\" off the time runs on: $stoppedAt, a second later $statusTime"

restarted=$(now)
click "${videoPlayToggle[@]}"
at 600 790
sleep 1
waitForStatus 8 || fail "the header shows no time for the video"
ran=$(awk -v a="$(seconds "$stoppedAt")" -v b="$(seconds "$statusTime")" -v d="$videoSeconds" \
          'BEGIN { r = b - a; if (r < 0) r += d; printf "%.2f", r }')
atMost 0.3 "$ran" && atMost "$ran" "$(between "$restarted" "$statusSeen")" 0.5 \
    || fail "with \"Video Play\" on again the time does not run on as the clock does: $stoppedAt, then" \
            "$statusTime $(between "$restarted" "$statusSeen") s later"
echo "Video Play: stopped at $stoppedAt, then on again for $(between "$restarted" "$statusSeen") s: $statusTime"

# A file that is no video, through the same dialog, gets a message box: a window of its own,
# named as the program is. Its picture joins the screenshots; Return closes it. The file is
# text: random bytes now and then make a video that FFmpeg can play (H.263, about once in
# some hundred tries).
yes "this is no video" | head -c 65536 > "$media/Broken.mov"
click "${videoChip[@]}"
answerDialog "Load a video" "$media/Broken.mov"
box=""
for _ in $(seq 1 20); do
    box=$(xdotool search --onlyvisible --name '^Vandrel$' 2>/dev/null | grep -v -x "$window" | head -n 1)
    [ -n "$box" ] && break
    sleep 0.25
done
[ -n "$box" ] || fail "a file that is no video got no message box"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$box" | sed -e 's/^X=/BX=/' -e 's/^Y=/BY=/' -e 's/^WIDTH=/BW=/' -e 's/^HEIGHT=/BH=/' -e '/^SCREEN=/d' -e '/^WINDOW=/d')"
grabScreen "$BX" "$BY" "$BW" "$BH" "$shots/standalone-message-box.png" || fail "no picture of the message box"

# It wears the editor's look, the card's colour inside its hairline, and stands over the
# editor's middle.
inside=$(ffmpeg -loglevel error -i "$shots/standalone-message-box.png" -vf "crop=8:8:8:8,scale=1:1:flags=area" \
             -pix_fmt rgb24 -f rawvideo - | od -An -tu1 | xargs)
awk -v c="$inside" 'BEGIN { split(c, v, " "); split("23 24 27", card, " ")        # colours::card, 0x17181b
                            for (i = 1; i <= 3; ++i) { d = v[i] - card[i]; if (d > 4 || d < -4) exit 1 } }' \
    || fail "the message box is not in the editor's colours (its inside is $inside, not 23 24 27)"
near $(( BX + BW / 2 )) $(( ex + 600 )) 2 && near $(( BY + BH / 2 )) $(( ey + 400 )) 2 \
    || fail "the message box (${BW}x${BH} at $BX,$BY) is not centred over the editor (at $ex,$ey)"

# And it says what went wrong (read as a block of lines).
prepareText "$shots/standalone-message-box.png" "$BW:$BH:0:0" 23 2 "$work/box" 3:128 || fail "ffmpeg"
said=$(OMP_THREAD_LIMIT=1 tesseract "$work/box-1.png" - --psm 6 2>/dev/null | tr '\n' ' ')
grep -q "Could not load the video" <<< "$said" || fail "the message box says \"$said\""

xdotool key Return
for _ in $(seq 1 20); do
    xdotool search --onlyvisible --name '^Vandrel$' 2>/dev/null | grep -q -x "$box" || break
    sleep 0.25
done
xdotool search --onlyvisible --name '^Vandrel$' 2>/dev/null | grep -q -x "$box" && fail "Return did not close the message box"

# At least 10 s of running, then the window's close button.
while [ $(( $(date +%s) - started )) -lt 10 ]; do sleep 0.5; done
kill -0 "$pid" 2>/dev/null || fail "Vandrel stopped while running"
xdotool mousemove $(( X + WIDTH - 20 )) $(( Y + 14 )); sleep 0.1; xdotool click 1

for _ in $(seq 1 40); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
done
kill -0 "$pid" 2>/dev/null && fail "Vandrel did not quit when its window was closed"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "Vandrel quit with status $status"

# Nothing but the sound system's notes about the devices a virtual machine lacks.
if grep -v -E '^ALSA lib |^Cannot connect to server|^jack server is not running|^JackShmReadWritePtr' "$log" | grep -q .; then
    fail "the program wrote:"
fi

echo "Vandrel played for $(( $(date +%s) - started )) s; screenshots in $shots"
