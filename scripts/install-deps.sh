#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmarks need, skipping what
# is already there, so running it again costs a few seconds.
set -euo pipefail

cd "$(dirname "$0")/.."

packages=(
    build-essential cmake pkg-config git
    juce-modules-source
    # What JUCE's audio and GUI modules link against on Linux.
    libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
    # The engine's portable vectors (header-only: nothing of it ships with the plug-in).
    libxsimd-dev
    # quenmara-render: audio files in and out, loudness, command-line parsing.
    libsndfile1-dev libebur128-dev libcli11-dev
    # Tests and benchmarks.
    libgtest-dev libgmock-dev libbenchmark-dev
    # The fuzzers (make fuzz): clang with its sanitizer and libFuzzer runtimes.
    clang libclang-rt-dev
    xvfb xauth
    # The LV2 description check: lv2_validate (lv2-dev) runs sord_validate, which comes from
    # sordi; lv2info (lilv-utils) shows the plug-in as lilv-based hosts see it, and the LV2
    # host test drives it through lilv (liblilv-dev).
    lv2-dev sordi lilv-utils liblilv-dev
    # Peers for the benchmark: other delays, loaded through JUCE's hosting like ours.
    calf-plugins mda-lv2
    # Deck Builder page tests drive the system's browser; no browser is downloaded.
    nodejs npm chromium
    # Georgia is not free; these give the serif fallback something good to pick.
    fonts-dejavu-core fonts-liberation
)

sudo_if_needed() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done

# node and npm may come from outside Debian's packages; any working pair will do.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
    filtered=()
    for package in "${missing[@]}"; do
        case "$package" in nodejs|npm) ;; *) filtered+=("$package") ;; esac
    done
    missing=("${filtered[@]+"${filtered[@]}"}")
fi

if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_if_needed apt-get update -qq
    sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages for the page tests; reinstalled only when the lock file changes.
if [ -f package-lock.json ]; then
    stamp=node_modules/.quenmara-lock-stamp
    if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
        PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
        cp package-lock.json "$stamp"
    fi
fi
