#!/usr/bin/env bash
# cli_faults_test.sh TARIFF_REPORT TARIFF_GEN
# tariff-report run as a user would run it, in the faults that a command line meets:
# one row per case, each in a fresh working folder holding days/ (three generated day
# files). A row gives the case's setup, the command, the exit status, a text that
# standard error must hold, and a check of the files afterwards. Every case also checks
# that no raw control byte reached standard error. A setup that ends with status 77
# skips its case (a check that root or this system cannot make).
set -uo pipefail
export LC_ALL=C
R=$1 gen=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tariff-faults-XXXXXX")
trap 'chmod -R u+rwx "$tmp"; rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  ((++failed))
}
failed=0

mkdir "$tmp/template"
"$gen" --dir "$tmp/template/days" --from 2024-05-01 --to 2024-05-03 --calls 200 >/dev/null || exit 1
# The period of every case, and the report it gives when nothing goes wrong.
P=(--from 2024-05-01 --to 2024-05-03 --dir days --at "2024-06-01 14:30:05" --encoding utf-8)
(cd "$tmp/template" && "$R" "${P[@]}" --output ../expected) || exit 1
C=("${P[@]:0:6}")  # the period alone (CSV and workbooks have no moment)
# Day files large enough that the report of the first one outgrows a pipe, the
# program's buffer and what a reader takes first.
"$gen" --dir "$tmp/big" --from 2024-05-01 --to 2024-05-03 --calls 12000 >/dev/null || exit 1

# Names that are not UTF-8 (\xff, \xfe), the UTF-8 of U+FFFD that \xff would turn into
# if the name went through text, and a name with an escape sequence.
ff=$'\xff.txt' fffd=$'\xef\xbf\xbd.txt' dfe=$'d\xfe' esc=$'e\033[31m'

same_days() { diff -r days "$tmp/template/days" >/dev/null; }
expected() { cmp -s "$1" "$tmp/expected"; }
# The first record of a day file with control bytes as its talk duration.
dirty_duration() {
  local line
  line=$(head -n 1 "$1")
  { printf '%s\033[2J1111111%s\n' "${line:0:62}" "${line:73}"; tail -n +2 "$1"; } >"$1.new" && mv "$1.new" "$1"
}
# Runs the command under a mount namespace with a 64 KiB file system at full/, where
# the system allows one; the case is skipped otherwise.
can_fill() { unshare -rm sh -c 'mkdir -p full && mount -t tmpfs -o size=64k tmpfs full' 2>/dev/null || exit 77; }
on_full() { unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs full && echo previous >full/r.txt && "$@"; s=$?;
  cp full/r.txt kept; exit $s' sh "$@"; }
# An ordinary user: the permission cases mean nothing to root, so root runs them as
# nobody (who needs to reach the working folders).
((EUID != 0)) || chmod 755 "$tmp"
as_user() { if ((EUID == 0)); then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi; }
can_be_user() { ((EUID != 0)) || command -v setpriv >/dev/null || exit 77; }
# A file written in place: full/r.txt (holding "previous") can be written, full/ cannot,
# on a file system of OUT_SIZE, with TMPDIR on one of TMP_SIZE; run as an ordinary user
# in a mount namespace, which needs root (skipped otherwise). Afterwards kept holds
# r.txt and listed the names in full/.
can_write_in_place() { ((EUID == 0)) && command -v setpriv >/dev/null && unshare -m true 2>/dev/null || exit 77; }
in_place() {
  mkdir full spool && unshare -m sh -c 'mount -t tmpfs -o "size=$1" tmpfs full && mount -t tmpfs -o "size=$2" tmpfs spool &&
    echo previous >full/r.txt && chmod 666 full/r.txt && chmod 755 full && chmod 1777 spool && shift 2 &&
    TMPDIR=spool setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; s=$?; cp full/r.txt kept; ls -A full >listed
    exit $s' sh "$@"
}
# Reads the report from standard input: the first 300000 bytes, then the third day
# file is replaced by a copy of itself (another file of the same bytes), then the rest.
replace_third_while_read() {
  head -c 300000 >/dev/null
  cp days/20240503.txt copy && mv copy days/20240503.txt
  cat >/dev/null
}

# The charges' files: a plan of one default rate with CR line ends, and a directory of
# the first two numbers that call out, one named with control bytes (a screen clear, a
# window title, backspaces), the other with a name of 100,000 characters.
charges_files() {
  printf 'h\r;Город;0,50;60;0;0\r' >plan.csv
  local numbers
  numbers=($(awk 'substr($0, 4, 2) == "\350\361" { n = substr($0, 81, 7); gsub(/ /, "", n)
    if (n != "" && !(n in seen)) { seen[n]; print n } }' days/*.txt | head -n 2))
  { printf 'Номер;Имя;Отдел\n%s;"\033[2J\033]0;title\007\b\b";\n%s;' "${numbers[@]}"
    head -c 100000 /dev/zero | tr '\0' x; printf ';\n'; } >dir.csv
}
# The first outgoing call of a day file without a calling line or list number.
no_calling_number() {
  awk '!done && substr($0, 4, 2) == "\350\361" { $0 = substr($0, 1, 74) sprintf("%13s", "") substr($0, 88); done = 1 }
    { print }' "$1" >"$1.new" && mv "$1.new" "$1"
}
x39=$(printf 'x%.0s' {1..39})

n=0
# row NAME SETUP COMMAND STATUS STDERR_HOLDS AFTERWARDS
row() {
  local name=$1 setup=$2 command=$3 status=$4 says=$5 then=$6
  local w=$tmp/case$((++n)) failed_before=$failed
  cp -r "$tmp/template" "$w"
  (cd "$w" && eval "$setup")
  local set_up=$?
  if ((set_up == 77)); then
    echo "SKIP: $name"
    return
  fi
  ((set_up == 0)) || { fail "$name: setup failed"; return; }
  (cd "$w" && eval "$command") >"$w/.stdout" 2>"$w/.stderr"
  local got=$?
  [[ $got == "$status" ]] || fail "$name: status $got, not $status: $(head -c 400 "$w/.stderr")"
  [[ -z $says ]] || grep -qF -- "$says" "$w/.stderr" || fail "$name: standard error lacks '$says': $(head -c 400 "$w/.stderr")"
  ! grep -q $'\033' "$w/.stderr" || fail "$name: a raw control byte on standard error"
  (cd "$w" && eval "$then") || fail "$name: afterwards: $then"
  ((failed > failed_before)) || echo "ok: $name"
}

# Output over input: refused before anything is read; the file stays as it was.
row 'a day file as --output' 'cp days/20240502.txt keep' \
  '"$R" "${P[@]}" --output days/20240502.txt' 2 'is the day file "days/20240502.txt"' 'same_days && [[ ! -e out ]]'
row 'a link to a day file as --output' 'ln -s days/20240503.txt link' \
  '"$R" "${P[@]}" --output link' 2 'is the day file "days/20240503.txt"' 'same_days && [[ -L link ]]'
row 'another hard link of a day file' 'ln days/20240501.txt hard' \
  '"$R" "${P[@]}" --output hard' 2 'is the day file "days/20240501.txt"' 'same_days && cmp -s hard days/20240501.txt'
row 'the settings file as --output' 'printf "tariffdir=days/\r\n" >config.ini' \
  '"$R" --from 2024-05-01 --output config.ini' 2 'is the settings file "config.ini"' \
  '[[ $(cat config.ini) == $(printf "tariffdir=days/\r") ]]'

# Output that is not a regular file is written directly; a regular one is replaced.
row '/dev/stdout appended to a log' 'echo earlier >log' \
  '"$R" "${P[@]}" --output /dev/stdout >>log' 0 '' \
  '[[ $(head -n 1 log) == earlier ]] && tail -n +2 log | cmp -s - "$tmp/expected"'
row 'a named pipe' 'mkfifo pipe' \
  'cat pipe >got & "$R" "${P[@]}" --output pipe; s=$?; wait; exit $s' 0 '' '[[ -p pipe ]] && expected got'
row 'a link to a file of mode 640' 'echo old >target && chmod 640 target && ln -s target link' \
  '"$R" "${P[@]}" --output link' 0 '' \
  '[[ -L link && $(readlink link) == target && $(stat -c %a target) == 640 ]] && expected target'
row 'a full device' '' '"$R" "${P[@]}" --output /dev/full' 1 \
  'cannot write the report to "/dev/full": No space left on device' 'same_days'
row 'a full file system' 'can_fill' 'on_full "$R" "${P[@]}" --output full/r.txt' 1 \
  'cannot write the report to "full/r.txt": No space left on device' '[[ $(cat kept) == previous ]]'
row 'a folder that does not exist' '' '"$R" "${P[@]}" --output none/r.txt' 1 \
  'cannot create file "none/r.txt": No such file or directory' '[[ ! -e none ]]'
row 'a read-only file' 'can_be_user; echo old >r.txt && chmod 444 r.txt && chmod 777 . && chown -R 65534 r.txt 2>/dev/null
  true' 'as_user "$R" "${P[@]}" --output r.txt' 1 'cannot create file "r.txt": Permission denied' \
  '[[ $(cat r.txt) == old && $(ls -A | grep -c tariff-report) == 0 ]]'
# Written in place: only a whole report replaces the old contents.
row 'in place, room for the report' 'can_write_in_place' 'in_place 1m 1m "$R" "${P[@]}" --output full/r.txt' 0 '' \
  'expected kept && [[ $(cat listed) == r.txt ]]'
row 'in place, a full file system' 'can_write_in_place' 'in_place 64k 1m "$R" "${P[@]}" --output full/r.txt' 1 \
  'cannot write the report to "full/r.txt": No space left on device; no report was made' \
  '[[ $(cat kept) == previous && $(cat listed) == r.txt ]]'
row 'in place, a full TMPDIR' 'can_write_in_place' 'in_place 1m 64k "$R" "${P[@]}" --output full/r.txt' 1 \
  'No space left on device in the temporary folder "spool"; no report was made' '[[ $(cat kept) == previous ]]'
row 'a broken pipe, SIGPIPE ignored' 'rm -r days && cp -r "$tmp/big" days' \
  '(trap "" PIPE; "$R" --from 2024-05-01 --to 2024-05-03 --dir days | head -c 100 >/dev/null; exit ${PIPESTATUS[0]})' 1 \
  'Broken pipe; the report written to standard output is incomplete' 'true'

# Names that are not UTF-8 are the file system's bytes.
row 'an --output name that is not UTF-8' 'echo unrelated >"$fffd"' '"$R" "${P[@]}" --output "$ff"' 0 '' \
  'expected "$ff" && [[ $(cat "$fffd") == unrelated ]]'
row 'a --dir name that is not UTF-8' 'mv days "$dfe"' \
  '"$R" --from 2024-05-01 --to 2024-05-03 --dir "$dfe" --at "2024-06-01 14:30:05" --encoding utf-8 --output out' \
  0 '' 'expected out'
row 'a --dir that does not exist' '' '"$R" --from 2024-05-01 --dir nowhere --output out' 2 \
  'cannot use --dir "nowhere": No such file or directory' '[[ ! -e out ]]'

# The period: one that ends before it starts is refused; days without a file are warned
# of (not with --quiet) and the report is written.
row 'a period that ends before it starts' '' '"$R" --from 2024-05-03 --to 2024-05-01 --dir days --output out' 2 \
  'the period ends (--to 2024-05-01) before it starts (--from 2024-05-03)' '[[ ! -e out ]]'
row 'a day without a file' 'rm days/20240502.txt' '"$R" "${P[@]}" --output out' 0 \
  'warning: no day files in days/ for 02.05.2024 (1 of 3 days)' '[[ -s out ]]'
row 'a day without a file, --quiet' 'rm days/20240502.txt' '"$R" "${P[@]}" --quiet --output out' 0 '' \
  '[[ -s out && ! -s .stderr ]]'

# Day files that cannot be read: named with the reason, the report written, status 4.
row 'a day file that is a folder' 'rm days/20240502.txt && mkdir days/20240502.txt' \
  '"$R" "${P[@]}" --output out' 4 'cannot read day file "days/20240502.txt": Is a directory' '[[ -s out ]]'
row 'a day file without read access' '((EUID != 0)) || exit 77; chmod 000 days/20240502.txt' \
  '"$R" "${P[@]}" --output out' 4 'cannot read day file "days/20240502.txt": Permission denied' '[[ -s out ]]'
row 'control bytes in a day file name' 'mv days "$esc" && mkfifo "$esc/20240504.txt"' \
  '"$R" --from 2024-05-04 --dir "$esc" --output out' 4 \
  'cannot read day file "e\x1b[31m/20240504.txt": not a regular file' '[[ -s out ]]'
row 'control bytes in a talk duration' 'dirty_duration days/20240501.txt' \
  '"$R" "${P[@]}" --output out' 0 'warning: day file "days/20240501.txt": talk duration not recognised in 1 record' \
  'grep -qF "\x1b[2J1111111" .stderr && [[ -s out ]]'

# The charges' plan and directory: a plan without a rate is a fault, any line ends are
# read; texts from the files reach the text as text, in columns of at most 40.
row 'an empty tariff plan' ': >plan.csv' '"$R" "${P[@]}" --charges plan.csv --output out' 2 \
  'plan.csv: нет ни одного тарифа' '[[ ! -e out ]]'
row 'a tariff plan of its header only' 'printf "prefix;name;price;step;free;fee\r\n" >plan.csv' \
  '"$R" "${P[@]}" --charges plan.csv --output out' 2 'plan.csv: нет ни одного тарифа' '[[ ! -e out ]]'
row 'a tariff plan with CR line ends' 'charges_files' \
  '"$R" "${C[@]}" --charges plan.csv --format csv --output out' 0 '' 'grep -qE ",[1-9][0-9]*\.[0-9]{2}.$" out'
row 'a subscriber directory of its header only' 'charges_files && echo "Номер;Имя;Отдел" >dir.csv' \
  '"$R" "${P[@]}" --charges plan.csv --subscribers dir.csv --output out' 0 \
  'warning: the subscriber directory "dir.csv" lists no subscriber' '[[ -s out ]]'
row 'control bytes and a long name from the directory, at the terminal' 'charges_files' \
  '"$R" "${P[@]}" --charges plan.csv --subscribers dir.csv' 0 '' \
  '! grep -q $'"'"'[\x01-\x09\x0b-\x1f]'"'"' .stdout && grep -qF "\x1b[2J\x1b]0;title\x07\x08\x08" .stdout &&
   grep -qF "$x39…" .stdout && (($(wc -c <.stdout) < 90000))'
row 'the long name whole in the CSV' 'charges_files' \
  '"$R" "${C[@]}" --charges plan.csv --subscribers dir.csv --format csv --output out' 0 '' \
  'awk -F, "length(\$2) == 100000" out | grep -q .'
row 'a call without a calling number' 'charges_files && no_calling_number days/20240502.txt' \
  '"$R" "${P[@]}" --charges plan.csv --output out' 0 '' 'grep -q "^(нет номера)  *1  " out'
# The days-off calendar: read as the plan is; a fault or a file that is not one ends
# the run before any output, an empty one or its header only lists no day.
row 'a named pipe as the days-off calendar' 'charges_files && mkfifo cal.csv' \
  'timeout 60 "$R" "${P[@]}" --charges plan.csv --calendar cal.csv --output out' 2 \
  'cannot read the days-off calendar "cal.csv": not a regular file' '[[ ! -e out ]]'
row 'a folder as the days-off calendar' 'charges_files && mkdir cal.csv' \
  '"$R" "${P[@]}" --charges plan.csv --calendar cal.csv --output out' 2 \
  'cannot read the days-off calendar "cal.csv": Is a directory' '[[ ! -e out ]]'
row 'an unreadable days-off calendar' 'can_be_user && charges_files && echo h >cal.csv && chmod 000 cal.csv' \
  'as_user "$R" "${P[@]}" --charges plan.csv --calendar cal.csv --output out' 2 \
  'cannot read the days-off calendar "cal.csv"' '[[ ! -e out ]]'
row 'a days-off calendar of its header only, CR LF' 'charges_files && printf "Дата;Вид\r\n" >cal.csv' \
  '"$R" "${C[@]}" --charges plan.csv --calendar cal.csv --format csv --output out' 0 '' '[[ -s out ]]'
row 'a Cyrillic name and control bytes in a days-off calendar' \
  'charges_files && printf "h\r\n01.05.2024;вых\033[2J\r\n" >"календарь.csv"' \
  '"$R" "${P[@]}" --charges plan.csv --calendar "календарь.csv" --output out' 2 \
  'календарь.csv:2: вид дня "вых\x1b[2J"' '[[ ! -e out ]]'

# The rules of the suspicious calls, read as the plan is: each way of not being a
# readable sheet ends the run before anything is written; nothing found is an empty
# file, something found a complete one, and a full disk leaves what was there.
rules_file() { printf 'h\r\n%s;time;;00:00-00:00;\r\n' "${2:-Все}" >"${1:-rules.csv}"; }
A=(--alerts rules.csv)
row 'a named pipe as the rules' 'mkfifo rules.csv' 'timeout 60 "$R" "${P[@]}" "${A[@]}" --output out' 2 \
  'cannot read the rules "rules.csv": not a regular file' '[[ ! -e out && -p rules.csv ]]'
row 'a folder as the rules' 'mkdir rules.csv' '"$R" "${P[@]}" "${A[@]}" --output out' 2 'cannot read the rules' \
  '[[ ! -e out ]]'
row 'unreadable rules' 'can_be_user && rules_file && chmod 000 rules.csv' \
  'as_user "$R" "${P[@]}" "${A[@]}" --output /dev/null' 2 'Permission denied' 'true'
row 'rules of a header only' 'printf "h\n" >rules.csv' '"$R" "${P[@]}" "${A[@]}" --output out' 2 \
  'rules.csv: нет ни одного правила' '[[ ! -e out ]]'
row 'rules with control bytes in a name, at the terminal' 'rules_file rules.csv $'"'"'\033[2J'"'"'' \
  '"$R" "${P[@]}" "${A[@]}"' 0 '' '! grep -q $'"'"'\033'"'"' .stdout && grep -q "x1b\[2J" .stdout'
row 'a Cyrillic name of the rules, found' 'rules_file Правила.csv' \
  '"$R" "${P[@]}" --alerts Правила.csv --output out' 0 '' 'grep -q "^Правила: Правила.csv" out'
row 'rules that find nothing: an empty file' 'printf "h\nА;long;;9999\n" >rules.csv' \
  'echo previous >out && "$R" "${P[@]}" "${A[@]}" --output out' 0 '' '[[ -e out && ! -s out ]]'
row 'the findings onto a full file system' 'can_fill && rules_file && rm -r days && cp -r "$tmp/big" days' 'on_full "$R" "${P[@]}" "${A[@]}" --output full/r.txt' \
  1 'No space left on device' '[[ $(cat kept) == previous ]]'

# The settings file: not read with --dir; one that cannot be read ends the run.
row 'a named pipe as config.ini' 'mkfifo config.ini' 'timeout 60 "$R" --from 2024-05-01 --output out' 2 \
  'cannot read the settings file "config.ini": not a regular file' '[[ ! -e out && -p config.ini ]]'
row 'a folder as config.ini' 'mkdir config.ini' '"$R" --from 2024-05-01 --output out' 2 \
  'cannot read the settings file "config.ini": Is a directory' '[[ ! -e out ]]'
row 'a named pipe as config.ini, with --dir' 'mkfifo config.ini' 'timeout 60 "$R" "${P[@]}" --output out' 0 '' \
  'expected out'
# Without --dir and without config.ini nothing is read and no settings file written;
# a folder's name is found whether config.ini holds it as Windows-1251 text or quoted.
no_dir='give it with --dir DIR, or as the line tariffdir=DIR of a settings file "config.ini" in the working directory'
row 'no config.ini and no --dir' '' '"$R" --from 2024-05-01 --output out' 2 "$no_dir" '[[ ! -e config.ini && ! -e out ]]'
row 'a link to nowhere as config.ini' 'ln -s target.ini config.ini' '"$R" --from 2024-05-01 --output out' 2 \
  "$no_dir" '[[ -L config.ini && ! -e target.ini && ! -e out ]]'
row 'a Cyrillic folder in config.ini' \
  'mv days Звонки && printf "tariffdir=%s/\r\n" "$(printf Звонки | iconv -f UTF-8 -t CP1251)" >config.ini' \
  '"$R" --from 2024-05-01 --to 2024-05-03 --at "2024-06-01 14:30:05" --encoding utf-8 --output out' 0 '' 'expected out'
row 'a quoted folder name in config.ini' 'mv days "$dfe" && printf "tariffdir=\"d%%FE/\"\r\n" >config.ini' \
  '"$R" --from 2024-05-01 --to 2024-05-03 --at "2024-06-01 14:30:05" --encoding utf-8 --output out' 0 '' 'expected out'

# One report per run; filter values that no call can meet are warned of.
row '--traffic with --format csv' '' '"$R" --from 2024-05-01 --dir days --traffic --format csv --output out' 2 \
  '--format csv does not go with --traffic' '[[ ! -e out ]]'
row 'an hour beyond 23' '' '"$R" "${P[@]}" --time-from 25:00:00 --output out' 0 \
  'warning: --time-from 25:00:00 is not a time of day (hour 25)' '[[ -s out ]]'
row 'a talk range from long to short' '' '"$R" "${P[@]}" --talk-from 00:00:02:00 --talk-to 00:00:01:00 --output out' \
  0 'no call can be selected' '[[ -s out ]]'

# Workbooks: complete or nothing at --output, with the system's reason, also when
# TMPDIR, where libxlsxwriter packs the workbook's parts other than the sheets, has no
# room left; standard output appended to a log gets the workbook after what the log
# held.
X=(--from 2024-05-01 --to 2024-05-03 --dir days --format xlsx)
row 'a full TMPDIR for a workbook' 'can_fill' \
  'on_full sh -c "cat /dev/zero >full/fill 2>/dev/null; exec env TMPDIR=full \"\$0\" \"\$@\"" "$R" "${X[@]}" --output out.xlsx' 1 \
  'cannot write the workbook to "out.xlsx": No space left on device' '[[ ! -e out.xlsx ]] && ! compgen -G "out.xlsx*"'
row 'a workbook onto a full file system' 'can_fill' 'on_full "$R" "${X[@]}" --output full/r.txt' 1 \
  'cannot write the workbook to "full/r.txt": No space left on device' '[[ $(cat kept) == previous ]]'
row 'a workbook to /dev/stdout appended to a log' 'echo earlier >log' \
  '"$R" "${X[@]}" --output /dev/stdout >>log' 0 '' \
  '[[ $(head -n 1 log) == earlier && $(tail -c +9 log | head -c 4) == $(printf "PK\003\004") ]]'
row 'a workbook to /dev/stdout appended to a full log' 'can_fill && rm -r days && cp -r "$tmp/big" days' \
  'on_full sh -c "\"\$0\" \"\$@\" --output /dev/stdout >>full/r.txt" "$R" "${X[@]}"' 1 \
  'No space left on device; the workbook written to "/dev/stdout" is incomplete' '[[ $(head -n 1 kept) == previous ]]'

# A day file replaced while the report is written where it cannot be taken back.
row 'a day file replaced while written to standard output' 'rm -r days && cp -r "$tmp/big" days' \
  '"$R" --from 2024-05-01 --to 2024-05-03 --dir days | replace_third_while_read' 1 \
  'day file "days/20240503.txt" changed while the report was made (replaced, shortened, rewritten or removed); the report written to standard output is incomplete' \
  'true'
row 'a day file replaced while written to a pipe' 'rm -r days && cp -r "$tmp/big" days && mkfifo pipe' \
  'replace_third_while_read <pipe & "$R" --from 2024-05-01 --to 2024-05-03 --dir days --output pipe; s=$?; wait; exit $s' \
  1 'the report written to "pipe" is incomplete' 'true'

((failed == 0)) || exit 1
echo "PASS"
