#!/usr/bin/env bash
# scripts/function-sizes on a machine without universal-ctags: it installs
# the package with the package lists brought up to date first (a fresh
# machine has none), and stops when they cannot be. apt-get, sudo, npm and
# ctags are stand-ins on PATH that write down how they were called; nothing
# is installed.
set -euo pipefail
cd "$(dirname "$0")/../.."
stand=$(mktemp -d)
trap 'rm -rf "$stand"' EXIT
mkdir "$stand/bin"
# The stand-in apt-get fails `update` when $stand/offline exists.
cat >"$stand/bin/apt-get" <<END
#!/bin/sh
echo "apt-get \$*" >>"$stand/calls"
[ "\$1" = update ] && [ -e "$stand/offline" ] && exit 100
exit 0
END
printf '#!/bin/sh\nexec "$@"\n' >"$stand/bin/sudo"
printf '#!/bin/sh\necho "npm $*" >>"%s/calls"\n' "$stand" >"$stand/bin/npm"
printf '#!/bin/sh\necho "Exuberant Ctags 5.9"\n' >"$stand/bin/ctags"
chmod +x "$stand/bin/"*

status=0
PATH="$stand/bin:$PATH" scripts/function-sizes bench >/dev/null 2>"$stand/err" || status=$?
calls=$(grep '^apt-get' "$stand/calls" || true)
want=$'apt-get update -qq\napt-get install -y -qq universal-ctags'
if [[ $status -ne 0 || "$calls" != "$want" ]]; then
  echo "FAIL: function-sizes exited $status and called:"$'\n'"$calls"$'\n'"wanted:"$'\n'"$want"
  cat "$stand/err"
  exit 1
fi

rm "$stand/calls"
touch "$stand/offline"
status=0
PATH="$stand/bin:$PATH" scripts/function-sizes bench >/dev/null 2>&1 || status=$?
calls=$(grep '^apt-get' "$stand/calls" || true)
if [[ $status -eq 0 || "$calls" != "apt-get update -qq" ]]; then
  echo "FAIL: with no package lists to be had, function-sizes exited $status and called:"$'\n'"$calls"
  exit 1
fi
echo "ok: the package lists are updated before universal-ctags is installed, and a failed update stops the script"
