#!/usr/bin/env bash
# Builds the Debian package of both programs (Release, without tests and benchmarks)
# in build-package/, and installs it with --install.
#   tools/package.sh [--install]
# Installing needs root: as root it runs apt-get directly, otherwise through sudo when
# there is one; without either it says which command to run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-package"
jobs=${TARIFF_JOBS:-2}
install=false
case "${1:-}" in
  --install) install=true ;;
  "") ;;
  *) echo "usage: tools/package.sh [--install]" >&2; exit 2 ;;
esac

tools/deps.sh
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARIFF_TESTS=OFF -DTARIFF_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"
rm -f "$build"/tariff-viewer_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tariff-viewer_*.deb)
echo "package: $deb"
$install || exit 0

if [[ $(id -u) -eq 0 ]]; then
  apt-get install -y "$deb"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get install -y "$deb"
else
  echo "To install it, run as root:  apt-get install $deb" >&2
  exit 1
fi
