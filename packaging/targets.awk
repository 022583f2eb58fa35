# The one reader of packaging/targets: awk -v columns="COLUMN..." -f
# packaging/targets.awk packaging/targets prints the named columns (preset,
# toolchain, deb, static, rpm...) of each target whose first named column is
# not "-", one target a line, the columns separated by tabs, in the list's
# order. The column names are those of the comment line that starts with
# "# preset"; the list's last column (file) is the rest of its line, its
# words joined by single blanks.
BEGIN {
  wanted = split(columns, name, " ")
  if (!wanted) fail("name at least one column")
}
function fail(message) {
  print "packaging/targets: " message > "/dev/stderr"
  failed = 1
  exit 2
}
/^# preset / {
  for (i = 2; i <= NF; i++) column[$i] = i - 1
  last = NF - 1
  for (w = 1; w <= wanted; w++)
    if (!(name[w] in column)) fail("no column " name[w])
  next
}
/^#/ || NF == 0 { next }
!last { fail("a target before the line of column names") }
NF < last { fail("line " NR " has " NF " columns, not at least " last) }
$column[name[1]] != "-" {
  line = ""
  for (w = 1; w <= wanted; w++) {
    c = column[name[w]]
    value = $c
    if (c == last) for (i = c + 1; i <= NF; i++) value = value " " $i
    line = w == 1 ? value : line "\t" value
  }
  print line
}
END { if (!failed && !last) fail("no line of column names") }
