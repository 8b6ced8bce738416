#!/usr/bin/env bash
# The standalone instrument opens its window on a display and stays up.
# Usage: starts.sh <path to the Vandrel program>
set -u
program="$1"
[ -n "${DISPLAY:-}" ] || { echo "no display (run under xvfb-run)"; exit 1; }

home=$(mktemp -d)                     # keep the program's settings file out of the user's home
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$home"' EXIT

HOME="$home" "$program" >"$home/out.log" 2>&1 &
pid=$!

for _ in $(seq 1 60); do
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || { echo "Vandrel exited early:"; cat "$home/out.log"; exit 1; }
    if xwininfo -root -tree 2>/dev/null | grep -q '"Vandrel"'; then
        sleep 3
        kill -0 "$pid" 2>/dev/null || { echo "Vandrel exited after opening its window"; cat "$home/out.log"; exit 1; }
        echo "Vandrel window is up"
        exit 0
    fi
done

echo "no Vandrel window appeared within 30 s"
xwininfo -root -tree 2>/dev/null | head -40
exit 1
