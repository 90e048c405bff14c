#!/usr/bin/env bash
# Starts Debian's Chromium for the browser tests and benchmarks with all the
# --disable-features switches on the command line joined into one: Chromium
# honours only the last of them, and Playwright passes a list of its own
# before the one the tests add.
set -euo pipefail
args=()
off=()
for a in "$@"; do
  case "$a" in
    --disable-features=*) off+=("${a#--disable-features=}") ;;
    *) args+=("$a") ;;
  esac
done
if ((${#off[@]})); then
  args+=("--disable-features=$(IFS=,; echo "${off[*]}")")
fi
exec /usr/bin/chromium "${args[@]}"
