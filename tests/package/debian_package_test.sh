#!/usr/bin/env bash
# debian_package_test.sh BUILD_DIR VERSION TARIFF_GEN
# Builds the .deb of BUILD_DIR with cpack, checks its contents and control fields,
# unpacks it with dpkg -x and runs the installed tariff-report.
set -euo pipefail
build=$1 version=$2 gen=$3

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps gzip; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (dpkg-shlibdeps comes with the Debian package dpkg-dev)"
    exit 77
  fi
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tariff-package-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack failed"; }
debs=("$tmp/out"/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}
echo "package: $(basename "$deb")"

# Contents.
dpkg-deb -c "$deb" >"$tmp/contents"
for path in ./usr/bin/tariff-viewer ./usr/bin/tariff-report \
            ./usr/share/applications/tariff-viewer.desktop \
            ./usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128}/apps/tariff-viewer.png \
            ./usr/share/man/man1/tariff-report.1.gz ./usr/share/man/man1/tariff-viewer.1.gz \
            ./usr/share/doc/tariff-viewer/README.md ./usr/share/doc/tariff-viewer/copyright \
            ./usr/share/doc/tariff-viewer/changelog.Debian.gz \
            ./usr/share/doc/tariff-viewer/examples/{tariff-report-daily,tariff-report.crontab,rules.csv} \
            ./usr/share/doc/tariff-viewer/examples/tariff-report-daily.{service,timer}; do
  grep -q " $path\$" "$tmp/contents" || { cat "$tmp/contents"; fail "$path is not in the package"; }
done
if grep -v ' root/root ' "$tmp/contents"; then fail "files not owned by root"; fi
grep -q '^-rwxr-xr-x .* ./usr/share/doc/tariff-viewer/examples/tariff-report-daily$' "$tmp/contents" ||
  fail "the example script is not executable"
# The example units as systemd reads them (their ExecStart made the unpacked script).
if command -v systemd-analyze >/dev/null; then
  dpkg-deb -x "$deb" "$tmp/units"
  examples="$tmp/units/usr/share/doc/tariff-viewer/examples"
  sed -i "s|^ExecStart=.*|ExecStart=$examples/tariff-report-daily|" "$examples/tariff-report-daily.service"
  systemd-analyze verify "$examples/tariff-report-daily.service" "$examples/tariff-report-daily.timer" ||
    fail "systemd-analyze verify refuses the example units"
fi

# Control fields.
[[ $(dpkg-deb -f "$deb" Package) == tariff-viewer ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Version) == "$version-1" ]] || fail "version $(dpkg-deb -f "$deb" Version), not $version-1"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in fonts-liberation qt6-translations-l10n libqt6widgets6 libqt6core6 libxlsxwriter4 libisal2 libc6; do
  [[ $depends == *"$dep"* ]] || fail "Depends lacks $dep"
done
[[ -n $(dpkg-deb -f "$deb" Maintainer) && -n $(dpkg-deb -f "$deb" Section) ]] || fail "maintainer or section"

# Installed into a temporary root: the programs run from there.
dpkg -x "$deb" "$tmp/root"
report=$tmp/root/usr/bin/tariff-report
"$report" --help >"$tmp/help" || fail "tariff-report --help"
grep -q '^usage: tariff-report --from' "$tmp/help" || fail "no usage from --help"

"$gen" --dir "$tmp/days" --from 2024-05-01 --to 2024-05-02 --calls 50 >/dev/null
"$report" --from 2024-05-01 --to 2024-05-02 --dir "$tmp/days" --encoding utf-8 \
  --at "2024-06-01 14:30:05" --output "$tmp/report.txt" || fail "the installed tariff-report failed"
head -n 1 "$tmp/report.txt" | grep -q 'Тарификация АТСКЭ "Эльтор"' || fail "report title"
grep -q '^всего соединений: *[1-9]' "$tmp/report.txt" || fail "no calls in the report"
status=0
"$report" --from 2024-05-01 --format csv --dir "$tmp/days" >"$tmp/calls.csv" || status=$?
[[ $status -eq 0 ]] || fail "csv status $status"
[[ $(head -c 3 "$tmp/calls.csv") == '№' ]] || fail "csv titles"
"$report" --from 2024-05-01 --format xlsx --dir "$tmp/days" --output "$tmp/calls.xlsx" || fail "xlsx"
[[ $(head -c 2 "$tmp/calls.xlsx") == PK ]] || fail "the workbook is no zip file"

# The manual pages unpack and read.
for page in tariff-report tariff-viewer; do
  gzip -t "$tmp/root/usr/share/man/man1/$page.1.gz" || fail "$page.1.gz"
  if command -v man >/dev/null 2>&1; then
    MANWIDTH=80 man -l "$tmp/root/usr/share/man/man1/$page.1.gz" 2>/dev/null | grep -q '^NAME' ||
      fail "man -l $page"
  fi
done
echo "PASS"
