#!/usr/bin/env bash
# Writes the seed inputs of every fuzz target into CORPUS_ROOT/<target>/ (files named
# seed-*, rewritten on every run; whatever else the fuzzer saved there stays).
#   fuzzing/make_seeds.sh CORPUS_ROOT [TARIFF_GEN]
# The seeds committed in fuzzing/corpus/ were made by this script with tariff-gen.
# With TARIFF_GEN (the sample-day generator), generated days give the day-file,
# row and report seeds; without it a few hand-made records stand in.
# Windows-1251 bytes are written as octal escapes: А \300, В \302, И \310, К \312,
# в \342, н \355, х \365, и \350, с \361, т \362, р \360.
set -euo pipefail
root=$1
gen=${2:-}
for t in day_load line_cutter row_split dur_to_sec mask_match read_config report; do
  mkdir -p "$root/fuzz_$t"
done
seed() {  # seed TARGET NAME FORMAT [ARGS...]: printf into the seed file
  local target=$1 name=$2
  shift 2
  # shellcheck disable=SC2059
  printf "$@" >"$root/fuzz_$target/seed-$name"
}

# --- call records: generated days, or hand-made ones ---
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -n "$gen" && -x "$gen" ]]; then
  "$gen" --dir "$work/" --from 2024-02-01 --to 2024-02-02 --calls 12 --seed 7 --irregular 250 >/dev/null
  day1="$work/20240201.txt"
  day2="$work/20240202.txt"
else
  printf '01 \342\355 - 1 01.02.2024 10:00:00 00:00:00:05 01.02.2024 10:00:05 00:00:01:05 \300\312123 1234567 1 \310\312456 12345678901234567890123456\r\n' >"$work/a"
  printf '02 \351\365 + 2 01.02.2024 11:00:00 00:00:00:12 01.02.2024 11:00:12 00:01:02:03 \302\312001 0000012 7 \300\312999 555\r\n' >>"$work/a"
  printf '0A \362\360 - 1 01.02.2024 23:59:59 00:00:00:00 02.02.2024 00:00:01 0a:00:00:00 \300\312777 7654321 0 \310\312000 1\r\n\r\n\032' >>"$work/a"
  day1="$work/a"
  day2="$work/a"
fi

# --- Day_Load: first line the filter panel (switch bits, then texts split by "|") ---
no_filter=$'\x00'
all_filter=$'\xff01|-|\300\312|123|1234567|\310\312|456|12345678901234567890123456|10:00:00|12:00:00|00:00:01:00|99:23:59:59'
dots_filter=$'\x3f..|.|..|...|.......|..|...|..........................|00:00:00|23:59:59|00:00:00:00|99:23:59:59'
{ printf '%s\n' "$no_filter"; cat "$day1"; } >"$root/fuzz_day_load/seed-day-all-lines"
{ printf '%b\n' "$all_filter"; cat "$day1"; } >"$root/fuzz_day_load/seed-day-all-switches"
{ printf '%s\n' "$dots_filter"; cat "$day2"; } >"$root/fuzz_day_load/seed-day-dots"
seed day_load cr-ctrl-z '\001..\nab\rcd\n\n\r\n\032ef\n'
seed line_cutter cr-ctrl-z '\007\002ab\rcd\n\n\r\nx\032y\r\n\r\032ef\n'
seed day_load bad-duration '\002\n01 \342\355 - 1 01.02.2024 10:00:00 00:00:00:05 01.02.2024 10:00:05 0a:00:00:00\n'

# --- Row_Split: the worked examples and rows of the generated day ---
seed row_split complete '5 01 \342\355 - 1 01.02.2024 10:00:00 00:00:00:05 01.02.2024 10:00:05 00:00:01:05 \300\312123 1234567 1 \310\312456 1234                      '
seed row_split commas '5 ab,cd ab,,cd ab , cd x,'
seed row_split quotes '5 "a b,c" "x""y" "ab"cd ab"c'
seed row_split empty-quotes '5 "" "open quote, to the end'
seed row_split tab-zero '5 a\tb\000hidden'
n=0
while IFS= read -r line && ((n < 6)); do
  printf '%s %s' "$((n + 1))" "$line" >"$root/fuzz_row_split/seed-day-$n"
  n=$((n + 1))
done <"$day1"

# --- Dur_To_Sec ---
for d in '00:00:01:05' '01:00:00:00' '00:00:00:00' '00:00: 5:07' '00:00:5 :07' '0a:00:00:00' \
         '$F:0x:-9:+1' 'xf:XF:0X:$1' '99:23:59:59' ' -: +:  :'; do
  printf '%s' "$d" >"$root/fuzz_dur_to_sec/seed-$(printf '%s' "$d" | od -An -tx1 | tr -d ' \n')"
done

# --- Mask_Match: byte 0 the pattern's length, the pattern, then the text ---
seed mask_match module '\00210' 
seed mask_match module-dot '\0021.1A'
seed mask_match dots '\003...anything'
seed mask_match type '\002\300\312\300\312123'
seed mask_match short-text '\0051....1'

# --- Read_Config ---
seed read_config default 'tariffdir=c:\\tariff\\\r\n'
seed read_config mixed-case 'TariffDir=d:\\calls\\\r\n'
seed read_config blank-before-eq 'tariffdir =d:\\calls\\\r\n'
seed read_config empty-value 'tariffdir=\r\n'
seed read_config two-lines 'other=1\nno equals here\ntariffdir=/first/\ntariffdir=/second/\n'
seed read_config more-eq 'tariffdir=a=b= \r'
seed read_config cp1251 'tariffdir=/srv/\307\342\356\355\352\350/\r\n'
seed read_config quoted 'tariffdir="/srv/%%E9%%80%%9A%%0A%%22x%%25/"\r\n'
seed read_config bad-quoted 'tariffdir="/srv/%%G0/\r\n'

# --- report: control bytes, twelve captions, long time, then rows ---
{
  printf '\x81\x10\x10\x1c\x10\x0e\x1e\x05\n'
  printf '%s\n' 2 7 4 3 1 0 0 0:00:04:20 0:00:02:00 0:00:00:00 0:00:02:20 0:00:00:00 '14:30:05'
  head -n 5 "$day1"
} >"$root/fuzz_report/seed-day"
seed report empty '\000\000\000\000\000\000\000\000\n'
seed report wide '\x80\n1234567890\n\n\n\n\n\n\n\n\n\n\n\n\n"a b" "x""y",,z\n1234567 ab\n'
