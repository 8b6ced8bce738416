#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build Vandrel, then fetches
# JUCE 8 as Debian's source package into a cache outside the clone.
# Idempotent: a second run only checks and returns.
set -euo pipefail

CACHE_DIR="${VANDREL_CACHE:-$HOME/.cache/vandrel}"
JUCE_SUITE="trixie"

APT_PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache git
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
    xvfb xauth x11-utils xdotool lv2-dev libgtest-dev googletest libbenchmark-dev
    pulseaudio pulseaudio-utils libasound2-plugins tesseract-ocr     # a sound card and OCR for the end-to-end test
    jackd2 jalv                                                      # a JACK server and an LV2 host for the plug-in's end-to-end test
    dpkg-dev debian-archive-keyring
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

install_packages()
{
    local missing=()
    for p in "${APT_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "setup: installing ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The Debian mirror that this machine's apt already uses, so no host name lives in the repository.
debian_mirror()
{
    local uri=""
    if compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null; then
        uri=$(awk '/^URIs:/ { for (i = 2; i <= NF; ++i) if ($i !~ /security/) { print $i; exit } }' /etc/apt/sources.list.d/*.sources)
    fi
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        uri=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; ++i) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list)
    fi
    [ -n "$uri" ] || { echo "setup: no Debian mirror found in apt's sources" >&2; exit 1; }
    echo "$uri"
}

fetch_juce()
{
    local existing
    existing=$(ls -d "$CACHE_DIR"/juce-8.* 2>/dev/null | head -n 1 || true)
    if [ -n "$existing" ] && [ -f "$existing/CMakeLists.txt" ]; then
        echo "$existing" > "$CACHE_DIR/juce-dir"
        return 0
    fi

    local work="$CACHE_DIR/juce-src"
    rm -rf "$work"
    mkdir -p "$work/lists/partial"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $(debian_mirror) $JUCE_SUITE main" > "$work/sources.list"
    local opts=(-o "Dir::Etc::sourcelist=$work/sources.list" -o "Dir::Etc::sourceparts=-"
                -o "Dir::State::Lists=$work/lists" -o "APT::Sandbox::User=root")
    apt-get "${opts[@]}" update -q
    (cd "$work" && apt-get "${opts[@]}" source --download-only juce)
    local dsc
    dsc=$(ls "$work"/juce_8.*.dsc | head -n 1)
    local version
    version=$(basename "$dsc" .dsc | sed -e 's/^juce_//' -e 's/[~+-].*$//')
    local dest="$CACHE_DIR/juce-$version"
    rm -rf "$dest"
    dpkg-source -x "$dsc" "$dest" >/dev/null
    rm -rf "$work"
    echo "$dest" > "$CACHE_DIR/juce-dir"
    echo "setup: JUCE $version in $dest"
}

mkdir -p "$CACHE_DIR"
install_packages
fetch_juce
