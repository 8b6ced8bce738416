#!/usr/bin/env bash
# The standalone instrument worked as a hand works it, on a display: it starts, a sample
# and a video come in through its own file dialogs, a scan bar is switched on and dragged
# on the playing video, a preset is saved and loaded again from the presets chip, and the
# view switch shows the granular view. A screenshot of each view goes to the folder given;
# the program runs on for at least 10 s without a word of complaint and quits cleanly
# when its window is closed.
#
# Usage: plays.sh <path to the Vandrel program> <folder for the screenshots>
set -u
program=$(realpath "$1")
shots=$(realpath -m "$2")

fail() { echo "FAILED: $*"; [ -n "${log:-}" ] && [ -f "$log" ] && { echo "--- program output"; cat "$log"; }; exit 1; }

[ -n "${DISPLAY:-}" ] || fail "no display (run under xvfb-run)"
for tool in xdotool ffmpeg; do command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"; done

work=$(mktemp -d)
home="$work/home"             # the program's settings and presets stay out of the user's home
media="$work/media"
log="$work/out.log"
mkdir -p "$home" "$media" "$shots"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# A moving test picture with sound, and a sample with a shape to its waveform.
ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=640x360:rate=30 -f lavfi -i sine=frequency=220:sample_rate=44100 \
    -t 12 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest "$media/Harbour.mp4" || fail "ffmpeg"
ffmpeg -loglevel error -y -f lavfi \
    -i "aevalsrc=0.8*sin(2*PI*196*t)*(0.55+0.45*sin(2*PI*t/7))*exp(-1.5*mod(t\,1.7)):s=22050:d=8" \
    -c:a pcm_s16le "$media/Swell.wav" || fail "ffmpeg"

(cd "$media" && HOME="$home" exec "$program") >"$log" 2>&1 &
pid=$!
started=$(date +%s)

window=""
for _ in $(seq 1 60); do
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || fail "Vandrel exited early"
    window=$(xdotool search --onlyvisible --name '^Vandrel$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
done
[ -n "$window" ] || fail "no Vandrel window appeared within 30 s"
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

# (Without --sync, which would wait for a move that never comes when the pointer is there already.)
at() { xdotool mousemove $(( ex + $1 )) $(( ey + $2 )); sleep 0.1; }
click() { at "$1" "$2"; xdotool click 1; sleep 0.4; }

# The window, or the editor alone, with the pointer parked on the empty bottom of the card.
screenshot() # <file> [editor]
{
    at 600 790
    sleep 0.3
    if [ "${2:-}" = editor ]; then
        ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size 1200x800 -i "$DISPLAY+$ex,$ey" -frames:v 1 "$1"
    else
        ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size "${WIDTH}x${HEIGHT}" -i "$DISPLAY+$X,$Y" -frames:v 1 "$1"
    fi
}

# A part of the editor as raw pixels, to compare one moment with another.
pixels() { ffmpeg -loglevel error -f x11grab -video_size "$3x$4" -i "$DISPLAY+$(( ex + $1 )),$(( ey + $2 ))" -frames:v 1 -f rawvideo - | md5sum; }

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

click "${videoSegment[@]}"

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
