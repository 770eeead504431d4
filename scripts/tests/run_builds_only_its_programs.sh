#!/usr/bin/env bash
# scripts/run builds only the two programs it starts (not the benchmarks or the tests), places the
# links of the report program and starts the main program with its arguments. It configures the
# build only when the build folder has none yet.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/scripts" "$work/bin"
cp "$here/run" "$work/scripts/run"
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/scripts/install-deps"
# A cmake that notes its arguments; its build makes the two programs as small scripts.
cat >"$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >>"$WORK/cmake.args"
if [ "$1" = "-S" ]; then
  mkdir -p "$4" && touch "$4/build.ninja"
fi
if [ "$1" = "--build" ]; then
  mkdir -p "$2/app/help"
  printf '#!/usr/bin/env bash\necho "$*" >"%s/kelmo.args"\n' "$WORK" >"$2/app/kelmo"
  printf '#!/usr/bin/env bash\n' >"$2/app/help/mirvex"
  chmod +x "$2/app/kelmo" "$2/app/help/mirvex"
fi
FAKE
chmod +x "$work/scripts/"* "$work/bin/cmake"

fail() { echo "FAIL: $*"; exit 1; }

WORK="$work" PATH="$work/bin:$PATH" BROVAN_RUN_BUILD="$work/build" "$work/scripts/run" --one "two words" \
  >"$work/out" 2>&1 || fail "run failed: $(cat "$work/out")"
build_line=$(grep '^--build' "$work/cmake.args") || fail "no build: $(cat "$work/cmake.args")"
[[ "$build_line" == *"--target kelmo mirvex" ]] || fail "it builds more than its programs: $build_line"
[ "$(cat "$work/kelmo.args")" = "--one two words" ] || fail "kelmo was not started with its arguments"
for code in 001 002 003; do
  [ "$(readlink "$work/build/app/help/mirvex$code")" = mirvex ] || fail "no link mirvex$code"
done

# A second start builds again but does not configure again.
WORK="$work" PATH="$work/bin:$PATH" BROVAN_RUN_BUILD="$work/build" "$work/scripts/run" \
  >"$work/out" 2>&1 || fail "second run failed: $(cat "$work/out")"
[ "$(grep -c '^-S' "$work/cmake.args")" -eq 1 ] || fail "configured again: $(cat "$work/cmake.args")"
[ "$(grep -c '^--build' "$work/cmake.args")" -eq 2 ] || fail "second start did not build: $(cat "$work/cmake.args")"
echo "ok"
