#!/usr/bin/env bash
# Installs what the builds and tests need on a Debian 12 machine. Idempotent: it
# only calls apt when something is missing.
#   DC_APT_LOCK_WAIT=S  how long to wait for another install's hold on the
#                       package manager (default 900 s)
# Sourced, it only defines its functions.
set -euo pipefail

PKGS=(locales pkg-config make xz-utils cmake ninja-build g++ clang googletest libgtest-dev libbenchmark-dev
      g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine32:i386 wine64 libgl1:i386 libgl1-mesa-dri:i386
      pulseaudio libpulse0:i386 xvfb xauth ffmpeg faad fonts-nanum
      gstreamer1.0-tools gstreamer1.0-plugins-bad  # voaacenc: a second AAC encoder for test streams
      gstreamer1.0-plugins-good  # isomp4: GStreamer's mp4mux, qtmux and 3gppmux for the rewrite test
      libswresample-dev dpkg-dev
      chromium  # the map page is checked in a real browser engine, headless
      libgl1:amd64 libgl1-mesa-dri:amd64)  # wined3d under wine64 draws with GL

# Runs an apt or dpkg command; while another install holds the package
# manager's lock (a second ./test or ./run started alongside on a fresh
# machine), apt and dpkg give up at once: the command is tried again every
# DC_APT_LOCK_POLL seconds until the lock is free, for at most
# DC_APT_LOCK_WAIT seconds, saying so. Its output shows only when it fails.
with_apt_lock() {
    local wait=${DC_APT_LOCK_WAIT:-900} poll=${DC_APT_LOCK_POLL:-5}
    local log start=$SECONDS said=0 rc held
    log=$(mktemp "${TMPDIR:-/tmp}/install-deps.XXXXXX")
    while :; do
        rc=0
        LC_ALL=C "$@" >"$log" 2>&1 || rc=$?
        held=$(grep -m1 -E 'Could not get lock|was locked by another process' "$log" || true)
        if [ "$rc" = 0 ] || [ -z "$held" ]; then
            break
        fi
        # Said before the bound is looked at: on a busy machine one try
        # of apt can outlast a short bound.
        if [ "$said" = 0 ]; then
            echo "install-deps: another install holds the package manager (${held#E: }); waiting for it, at most $wait s" >&2
            said=1
        fi
        [ $((SECONDS - start)) -lt "$wait" ] || break
        sleep "$poll"
    done
    if [ "$rc" != 0 ]; then
        cat "$log" >&2
        [ -z "$held" ] || echo "install-deps: gave up after $((SECONDS - start)) s waiting for the package manager's lock" >&2
    elif [ "$said" = 1 ]; then
        echo "install-deps: the package manager is free again after $((SECONDS - start)) s" >&2
    fi
    rm -f "$log"
    return "$rc"
}

main() {
    local SUDO="" p f
    if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

    local missing=()
    for p in "${PKGS[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
            missing+=("$p")
        fi
    done

    if [ ${#missing[@]} -gt 0 ]; then
        echo "install-deps: installing ${missing[*]}" >&2
        if ! dpkg --print-foreign-architectures | grep -qx i386; then
            with_apt_lock $SUDO dpkg --add-architecture i386
        fi
        # deb-src is needed to cross-build libswresample for the Windows build.
        if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && \
           ! grep -qs '^deb-src' /etc/apt/sources.list; then
            for f in /etc/apt/sources.list.d/*.sources; do
                [ -f "$f" ] && $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
            done
        fi
        export DEBIAN_FRONTEND=noninteractive
        with_apt_lock $SUDO apt-get update -qq
        with_apt_lock $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi

    # Wine takes its ANSI code page (949) from the Unix locale.
    if ! locale -a 2>/dev/null | grep -qix 'ko_KR.utf8'; then
        $SUDO localedef -i ko_KR -f UTF-8 ko_KR.UTF-8
    fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then main "$@"; fi
