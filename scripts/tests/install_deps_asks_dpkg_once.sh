#!/usr/bin/env bash
# scripts/install-deps asks dpkg-query once for all its packages, and installs exactly those that
# are not installed (unknown to dpkg, or removed with their configuration kept); with every package
# installed it runs no apt-get.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"

# A dpkg-query that notes each call and knows the packages listed in $WORK/installed (one
# "name status" a line); like dpkg-query it exits 1 when it knows one of the names asked for not.
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
echo call >>"$WORK/dpkg.calls"
shift 2
code=0
for p in "$@"; do
  line=$(grep "^$p " "$WORK/installed") || { echo "dpkg-query: no packages found matching $p" >&2; code=1; continue; }
  echo "$line"
done
exit $code
FAKE
printf '#!/usr/bin/env bash\necho "$*" >>"$WORK/apt.args"\n' >"$work/bin/apt-get"
printf '#!/usr/bin/env bash\necho hr_HR.utf8\n' >"$work/bin/locale"
printf '#!/usr/bin/env bash\n"$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*

fail() { echo "FAIL: $*"; exit 1; }

packages=$(sed -n '/^packages=(/,/^)/p' "$here/install-deps" | grep -v '^ *#' | sed '1d;$d' | tr ' ' '\n' | grep -v '^$')
run() {
  rm -f "$work/dpkg.calls" "$work/apt.args"
  WORK="$work" PATH="$work/bin:$PATH" "$here/install-deps" >"$work/out" 2>&1 || fail "exit code: $(cat "$work/out")"
  [ "$(wc -l <"$work/dpkg.calls")" -eq 1 ] || fail "dpkg-query called $(wc -l <"$work/dpkg.calls") times"
}

# Everything installed: nothing to do.
for p in $packages; do echo "$p install ok installed"; done >"$work/installed"
run
[ ! -e "$work/apt.args" ] || fail "apt-get ran with everything installed: $(cat "$work/apt.args")"

# cmake unknown, ccache removed with its configuration kept: those two are installed, no other.
grep -v '^cmake \|^ccache ' "$work/installed" >"$work/kept"
echo "ccache deinstall ok config-files" >>"$work/kept"
mv "$work/kept" "$work/installed"
run
grep -q "install -y -q --no-install-recommends cmake ccache$" "$work/apt.args" ||
  fail "installed: $(cat "$work/apt.args")"
echo "ok"
