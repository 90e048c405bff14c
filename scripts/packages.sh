# scripts/packages.sh: how scripts/setup and scripts/function-sizes install
# what they need. Sourced, from the project's top folder.

# Runs a command as root: through sudo unless already root.
as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# Installs these Debian packages, the package lists brought up to date first
# (a fresh machine may have none yet); fails when either step does.
apt_install() {
  echo "Installing: $*" >&2
  as_root apt-get update -qq && as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null
}

# The browser tests' and the page's unit tests' npm packages: installed again
# whenever the lock file names other versions than npm installed (npm keeps a
# copy of the lock it installed from in node_modules).
npm_install_locked() {
  [[ -f tests/browser/package-lock.json ]] || return 0
  if node -e '
    const fs = require("fs");
    const read = (f) => { try { return JSON.parse(fs.readFileSync(f, "utf8")).packages || {}; } catch (_) { return null; } };
    const want = read("tests/browser/package-lock.json"), have = read("tests/browser/node_modules/.package-lock.json");
    const same = have && Object.keys(want).every((k) => k === "" || (have[k] && have[k].version === want[k].version));
    process.exit(same ? 0 : 1);' 2>/dev/null; then
    return 0
  fi
  (cd tests/browser && npm ci --no-audit --no-fund --loglevel=error)
}
