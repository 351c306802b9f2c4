#!/usr/bin/env bash
# The layer rule: each library of src/ includes only its own headers and those of the
# libraries below it, and the plain C++ libraries include no Qt header. A folder is a
# library, so the rule is a table of folders. Usage: layers_test.sh SRC_DIR
set -uo pipefail
src=${1:?the src folder}
cd "$src" || exit 1

core='data processing'
outputs="$core output/text output/xlsx"
qt_edge="$outputs edge"
widgets="$qt_edge windows/shared"
declare -A may_use=(
  [data]='data'
  [processing]="$core"
  [output/text]="$core output/text"
  [output/xlsx]="$outputs"
  [edge]="$qt_edge"
  [windows/shared]="$widgets"
  [windows/report]="$widgets windows/report"
  [windows/traffic]="$widgets windows/traffic"
  [windows/charges]="$widgets windows/charges"
  [windows/alerts]="$widgets windows/alerts"
  [windows/main]="$widgets windows/report windows/traffic windows/charges windows/alerts windows/main"
  [app/viewer]="$widgets windows/report windows/traffic windows/charges windows/alerts windows/main app/viewer"
  [app/cli]="$qt_edge app/cli"
)
plain='data processing output/text output/xlsx'

failed=0
mapfile -t folders < <(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||; s|/[^/]*$||' | sort -u)
for folder in "${folders[@]}"; do
  if [[ -z "${may_use[$folder]+set}" ]]; then
    echo "layers: $folder has sources but no place in the layer table"
    failed=1
    continue
  fi
  for file in "$folder"/*.cpp "$folder"/*.h; do
    [[ -e "$file" ]] || continue
    while IFS= read -r included; do
      used=${included%/*}
      if [[ " ${may_use[$folder]} " != *" $used "* ]]; then
        echo "layers: $file includes $included, which $folder may not use"
        failed=1
      fi
    done < <(sed -n 's|^#include "\([^"]*/[^"]*\)".*|\1|p' "$file")
    if [[ " $plain " == *" $folder "* ]] && grep -qE '^#include <Q' "$file"; then
      echo "layers: $file is plain C++ but includes a Qt header"
      failed=1
    fi
  done
done
((failed)) && exit 1
echo "layers: every include follows the layer table (${#folders[@]} folders)"
