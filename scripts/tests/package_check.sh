#!/usr/bin/env bash
# The Debian package as a shop's machine meets it: built by scripts/package, unpacked into a
# throwaway root (dpkg-deb -x), its dependencies read (none a -dev package), its Debian documents
# checked (and the whole package by lintian where it is installed), the unpacked main
# program started offscreen with empty settings and data folders until its first-start message (the
# database made, the access codes shown), the unpacked report program printing a request into a PDF,
# and the sqlite3 shell checking that database with the unpacked extension.
#
# BROVAN_PACKAGE_OLD_DATABASE names a SQLite database made by an earlier program: the unpacked
# programs then open a copy of it (the report program prints from it, the shell finds it sound after
# their connect). Without it that step is skipped.
# BROVAN_PACKAGE_FILE names a package already built (scripts/package is not run then).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "package check: FAIL: $*" >&2
  exit 1
}
started=$(date +%s)

package=${BROVAN_PACKAGE_FILE:-}
if [ -z "$package" ]; then
  package=$("$here/scripts/package" | tail -n 1)
fi
[ -f "$package" ] || fail "no package: $package"
echo "package check: $(basename "$package")"

# Dependencies: what the programs need at run time, never a development package.
depends=$(dpkg-deb --field "$package" Depends)
echo "package check: Depends: $depends"
dev=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -- '-dev$' || true)
[ -z "$dev" ] || fail "development packages among the dependencies: $dev"
for needed in libqt6widgets6 libsqlite3-0 libicu72 libpq5 libodbc2 qt6-qpa-plugins postgresql-client \
  p7zip-full cups-client fonts-liberation fonts-dejavu-core xdg-utils; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "dependency $needed missing"
done

# The files where the package puts them.
dpkg-deb -x "$package" "$work/root"
root=$work/root
programs=$root/usr/lib/brovan
[ "$(readlink "$root/usr/bin/kelmo")" = ../lib/brovan/kelmo ] || fail "/usr/bin/kelmo is no link to the program"
for file in kelmo pelvant.ico brovan.so help/mirvex; do
  [ -f "$programs/$file" ] || fail "missing /usr/lib/brovan/$file"
done
for code in 001 002 003; do
  [ "$(readlink "$programs/help/mirvex$code")" = mirvex ] || fail "help/mirvex$code is no link to mirvex"
done
grep -qx 'Exec=kelmo' "$root/usr/share/applications/brovan.desktop" || fail "the desktop entry does not start kelmo"
# A PNG file's signature, then its header's width and height (4 bytes each, big-endian).
icon=$root/usr/share/icons/hicolor/32x32/apps/brovan.png
[ "$(od -An -tx1 -N8 "$icon" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the icon is no PNG picture"
[ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')" = "0 0 0 32 0 0 0 32" ] ||
  fail "the icon is not 32 x 32"
[ -f "$root/usr/share/doc/brovan/README.md" ] || fail "no README"
# Debian's documents: the copyright, the changelog and both manual pages (gzipped, as man reads
# them), and no maintainer script (nothing to run at install or removal).
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/brovan/copyright" || fail "no machine-readable copyright file"
for document in usr/share/doc/brovan/changelog usr/share/man/man1/kelmo.1 usr/share/man/man1/mirvex.1; do
  gzip -t "$root/$document.gz" 2>/dev/null || fail "no gzipped /$document.gz"
done
zcat "$root/usr/share/doc/brovan/changelog.gz" | head -n 1 | grep -qF "brovan ($(dpkg-deb --field "$package" Version))" ||
  fail "the changelog's first entry is not the package's version"
scripts=$(dpkg-deb --ctrl-tarfile "$package" | tar -t | sed 's|^\./||' | grep -Ex 'preinst|postinst|prerm|postrm' || true)
[ -z "$scripts" ] || fail "maintainer scripts in the package: $scripts"
# lintian, where it is installed: an error fails the check, a warning is shown.
if command -v lintian >/dev/null; then
  lintian --fail-on error "$package" >"$work/lintian.out" 2>"$work/lintian.err" ||
    fail "lintian: $(cat "$work/lintian.out" "$work/lintian.err")"
  if [ -s "$work/lintian.out" ]; then
    echo "package check: lintian:"
    sed 's/^/  /' "$work/lintian.out"
  fi
else
  echo "package check: lintian is not installed: its step is skipped"
fi

# Empty settings and data folders, the programs offscreen as a session without a display runs them.
export QT_QPA_PLATFORM=offscreen
export BROVAN_CONFIG_HOME=$work/config BROVAN_ROOT=$work/data
mkdir -m 700 "$BROVAN_CONFIG_HOME" "$BROVAN_ROOT"

# The first start through /usr/bin/kelmo: its first window is the message with the access codes.
shown=$(BROVAN_FIRST_WINDOW=1 timeout 120 "$root/usr/bin/kelmo" 2>"$work/kelmo.err") ||
  fail "the first start ended badly: $(cat "$work/kelmo.err")"
grep -qF '( 47 = Operater, M7K48 = Administrator )' <<<"$shown" || fail "no access codes shown: $shown"
settings=$BROVAN_CONFIG_HOME/Talvek_ZUK/Brovan.ini
name=$(sed -n 's/^database="\{0,1\}\(DKOLMAR[0-9]*\)"\{0,1\}$/\1/p' "$settings")
[ -n "$name" ] || fail "the first start stored no database name in $settings"
database=$(find "$BROVAN_ROOT" -type f -name "$name")
[ -n "$database" ] || fail "the first start made no database $name"
# The second start reaches the login.
shown=$(BROVAN_FIRST_WINDOW=1 timeout 120 "$root/usr/bin/kelmo" 2>"$work/kelmo.err") ||
  fail "the second start ended badly: $(cat "$work/kelmo.err")"
[ "$(head -n 1 <<<"$shown")" = 'Operater !!' ] || fail "the second start showed no login: $shown"

# A request of the operator list, as the main program writes it (31 lines, CR LF), printed by the
# report program it starts into a PDF that holds the texts given after the database's name.
print_operator_list() {
  local database_name=$1 pdf=$2 today request line expected
  shift 2
  today=$(date +%d.%m.%Y)
  request=$BROVAN_ROOT/MIRVEX002800$(date +%Y%m%d%H%M%S).PRN
  for line in $(seq 1 31); do
    case $line in
      1) printf '002' ;;
      2) printf '800' ;;
      3) printf '%s' "$request" ;;
      5) printf '%s' "$database_name" ;;
      22) printf 'Operater' ;;
      23) printf '0000001' ;;
      24) printf '%s' "$today" ;;
      30) printf 'T' ;;
      31) printf 'A' ;;
    esac
    printf '\r\n'
  done >"$request"
  BROVAN_PRINT_PDF=$pdf timeout 120 "$programs/help/mirvex002" >"$work/mirvex.out" 2>&1 ||
    fail "the report program ended badly on $database_name: $(cat "$work/mirvex.out")"
  [ ! -e "$request" ] || fail "the report program left its request on $database_name"
  [ -f "$pdf" ] || fail "the report program printed no PDF of $database_name: $(cat "$work/mirvex.out")"
  pdftotext -layout "$pdf" "$pdf.txt"
  for expected in "ISPIS OPERATERA NA DATUM: $today" "$@"; do
    grep -qF "$expected" "$pdf.txt" || fail "the list of $database_name lacks \"$expected\": $(cat "$pdf.txt")"
  done
}

# The shell with the unpacked extension finds the database sound.
check_with_extension() {
  local checked
  checked=$(sqlite3 -batch "$1" ".load $programs/brovan" 'PRAGMA integrity_check;' 2>&1) ||
    fail "sqlite3 with the extension on $1: $checked"
  [ "$checked" = ok ] || fail "integrity_check of $1 with the extension: $checked"
}

print_operator_list "$name" "$work/operators.pdf" 'Operater (0000001)' 'Administrator (0000002)' 'M7K48'
check_with_extension "$database"
# Without the extension the same check fails on the collation.
if plain=$(sqlite3 -batch "$database" 'PRAGMA integrity_check;' 2>&1) ||
  ! grep -qF 'no such collation sequence: brovan_ci' <<<"$plain"; then
  fail "the check without the extension did not fail on the collation: $plain"
fi

# A database made by an earlier program: the installed report program connects to a copy of it and
# prints from it, and the shell finds it sound after that connect.
old=${BROVAN_PACKAGE_OLD_DATABASE:-}
if [ -n "$old" ]; then
  [ -f "$old" ] || fail "no earlier database at $old"
  oldcopy=$(dirname "$database")/DKOLMAR2000
  cp "$old" "$oldcopy"
  chmod 600 "$oldcopy"
  print_operator_list DKOLMAR2000 "$work/old-operators.pdf"
  check_with_extension "$oldcopy"
  # After that connect every component code of the kept database is found once by its key
  # (BROVAN_PACKAGE_OLD_CODES: the codes, one a line; the kept database of tests/data/compat by default).
  codes=${BROVAN_PACKAGE_OLD_CODES:-$'É1\nß1\nÖ1\nČ1\nŽ1\nĆ1\nĐ1\nŠ1\nDž1\nLj1\nA-1\nA_1\nA.1\nKb-2\nKb+2\nkb3\nKB4\nx9\nZ10\n0815\nž2\né2'}
  while IFS= read -r code; do
    [ -n "$code" ] || continue
    found=$(sqlite3 -batch "$oldcopy" ".load $programs/brovan" \
      "SELECT COUNT(*) FROM komponente WHERE sifra_robe = '${code//\'/\'\'}';" 2>&1) ||
      fail "sqlite3 on the earlier database: $found"
    [ "$found" = 1 ] || fail "component $code of the earlier database found $found times"
  done <<<"$codes"
else
  echo "package check: no earlier database given (BROVAN_PACKAGE_OLD_DATABASE): its step is skipped"
fi

echo "package check: ok ($(($(date +%s) - started)) s)"
