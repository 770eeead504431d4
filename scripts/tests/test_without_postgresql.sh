#!/usr/bin/env bash
# scripts/test when the throwaway PostgreSQL cluster cannot start: under CI=true it must fail with
# the cluster's message (before building anything); elsewhere it warns and goes on.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/scripts"
cp "$here/test" "$work/scripts/test"
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/scripts/install-deps"
printf '#!/usr/bin/env bash\necho "pg_ctl: could not start server (cluster message)" >&2\nexit 1\n' \
  >"$work/scripts/pg-test-cluster"
chmod +x "$work/scripts/"*

fail() { echo "FAIL: $*"; exit 1; }

env -u BROVAN_TEST_PG CI=true BROVAN_TEST_BUILD="$work/build" "$work/scripts/test" >"$work/out" 2>"$work/err"
code=$?
[ "$code" -ne 0 ] || fail "CI=true: exit code 0"
grep -q "cluster message" "$work/err" || fail "CI=true: the cluster's message is missing: $(cat "$work/err")"
grep -q "CI runs the tests of both engines" "$work/err" || fail "CI=true: no reason given"
[ ! -e "$work/build" ] || fail "CI=true: it built before failing"

# Outside CI the run warns and goes on to the build (which fails here: the copy has no sources).
env -u BROVAN_TEST_PG -u CI BROVAN_TEST_BUILD="$work/build" "$work/scripts/test" >"$work/out" 2>"$work/err"
grep -q "its tests will be reported as skipped" "$work/err" || fail "without CI: no warning: $(cat "$work/err")"
grep -q "cluster message" "$work/err" || fail "without CI: the cluster's message is missing"
echo "ok"
