# What mawk is timed doing beside the report (bench/perf_compare.sh, year_compare.sh):
# the four call types counted and their talk times summed. Types in Windows-1251 at
# characters 4-5: "вн" internal, "ис" outgoing, "вх" incoming, "тр" transit; talk
# duration DD:HH:MM:SS at 63-73.
{
  t = substr($0, 4, 2); d = substr($0, 63, 11)
  s = substr(d, 1, 2) * 86400 + substr(d, 4, 2) * 3600 + substr(d, 7, 2) * 60 + substr(d, 10, 2)
  if (t == "\342\355") { n1++; s1 += s }
  else if (t == "\350\361") { n2++; s2 += s }
  else if (t == "\342\365") { n3++; s3 += s }
  else if (t == "\362\360") { n4++; s4 += s }
}
END { printf "%d %d %d %d %d %d %d %d\n", n1, s1, n2, s2, n3, s3, n4, s4 }
