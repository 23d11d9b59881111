# Counts the file operations of the benchmark's two sides from Wine's file
# trace (WINEDEBUG=+file) of "shiftra_bench ops N", with the flush lines of
# the preloaded P: library (tests/pdrive-times/pcloud.cpp) in it. The bench marks where
# each side and each of its parts begins ("::ops ..."); a Win32 call counts
# once, by the path it names: on P: or local (C: and the bench's own folders;
# Windows' own folder, which starting a program reads, is left out). Calls
# that Win32 calls make within (a copy opens both files) count as well: each
# is a round trip to the drive.
#   awk -f scripts/opcount.awk TRACE
function kind_of(fn) {
  if (fn == "CreateFileW") return "open"
  if (fn == "GetFileAttributesW" || fn == "GetFileAttributesExW" || fn == "SetFileAttributesW") return "attr"
  if (fn == "CreateDirectoryW" || fn == "CreateDirectoryExW") return "mkdir"
  if (fn == "MoveFileWithProgressW" || fn == "ReplaceFileW") return "rename"
  if (fn == "DeleteFileW" || fn == "RemoveDirectoryW") return "delete"
  if (fn == "FindFirstFileExW") return "list"
  if (fn == "CopyFileExW") return "copy"
  return ""
}
function drive_of(path) {
  sub(/^\\\\\\\\\?\\\\/, "", path)  # the long-path prefix, escaped in the trace
  if (path ~ /^[pP]:/) return "P"
  if (tolower(path) ~ /^c:\\\\windows/) return ""
  return "local"
}
function tally(drv, kind,   key) {
  if (drv == "" || side == "") return
  n[side, drv, kind]++
  if (kind != "copy") part_n[side, part, drv, kind]++
  if (!((side, part) in seen)) { seen[side, part] = 1; parts[side, ++nparts[side]] = part }
}
/trace:file:GetFileAttributesW L"::ops / {
  text = $0; sub(/.*L"::ops /, "", text); sub(/".*/, "", text)
  split(text, w, " ")
  if (w[1] == "begin") { side = w[2]; part = "(before the first step)" }
  else if (w[1] == "part") { part = substr(text, 6) }
  else if (w[1] == "end") { done = side; side = "" }
  else if (w[1] == "files") { files[done] = w[2]; clients[done] = w[4] }
  next
}
/^pcloud:flush:/ {
  drv = substr($1, 14)
  tally(drv, "flush")
  next
}
/trace:file:[A-Za-z]+ \(?L"/ {
  fn = $0; sub(/.*trace:file:/, "", fn); sub(/ .*/, "", fn)
  kind = kind_of(fn)
  if (kind == "") next
  rest = $0; sub(/^[^L]*L"/, "", rest)
  path = rest; sub(/".*/, "", path)
  tally(drive_of(path), kind)
  if (kind == "rename" || kind == "copy") {
    # the second path: a copy's or a rename's target
    sub(/^[^"]*"[^L]*L"/, "", rest); sub(/".*/, "", rest)
    d2 = drive_of(rest)
    if (d2 != drive_of(path)) tally(d2, kind)
  }
}
function ops(s, drv,   k, t) {
  t = 0
  for (k = 1; k <= 6; ++k) t += n[s, drv, kinds[k]]
  return t
}
function row(label, s, drv,   k, line) {
  line = sprintf("%-22s", label)
  for (k = 1; k <= 8; ++k) line = line sprintf(" %8d", n[s, drv, kinds[k]])
  line = line sprintf(" %8d", ops(s, drv))
  if (files[s] > 0) line = line sprintf(" %8.2f %9.1f", ops(s, drv) / files[s], ops(s, drv) / clients[s])
  print line
}
function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : (a > 0 ? "inf" : "-") }
END {
  split("open attr mkdir rename delete list flush copy", kinds, " ")
  header = sprintf("%-22s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %9s", "", "open", "attr", "mkdir", "rename",
                   "delete", "listing", "flush", "(copy)", "ops", "per file", "per client")
  print "Win32 file operations (ops = open/create + attributes + folder create + rename + delete + listing;"
  print "flush = flushes; (copy) = CopyFile calls, whose opens count under open), " clients["wizard"] " clients, " \
        files["wizard"] " migrated files:"
  print header
  row("wizard on P:", "wizard", "P"); row("raw+proof on P:", "raw", "P")
  row("wizard local", "wizard", "local"); row("raw+proof local", "raw", "local")
  line = sprintf("%-22s", "wizard/(raw+proof) P:")
  for (k = 1; k <= 8; ++k) line = line sprintf(" %8s", ratio(n["wizard", "P", kinds[k]], n["raw", "P", kinds[k]]))
  print line sprintf(" %8s", ratio(ops("wizard", "P"), ops("raw", "P")))
  line = sprintf("%-22s", "wizard/(raw+proof) loc")
  for (k = 1; k <= 8; ++k)
    line = line sprintf(" %8s", ratio(n["wizard", "local", kinds[k]], n["raw", "local", kinds[k]]))
  print line sprintf(" %8s", ratio(ops("wizard", "local"), ops("raw", "local")))
  for (si = 1; si <= 2; ++si) {
    s = si == 1 ? "wizard" : "raw"
    print ""
    print (s == "wizard" ? "the wizard's steps" : "the raw side's parts") ", on P: (local ops in brackets):"
    print sprintf("%-30s %7s %7s %7s %7s %7s %7s %7s %9s", "", "open", "attr", "mkdir", "rename", "delete",
                  "listing", "flush", "ops")
    for (i = 1; i <= nparts[s]; ++i) {
      p = parts[s, i]; t = 0; tl = 0
      line = sprintf("%-30s", p)
      for (k = 1; k <= 7; ++k) {
        line = line sprintf(" %7d", part_n[s, p, "P", kinds[k]])
        if (k <= 6) { t += part_n[s, p, "P", kinds[k]]; tl += part_n[s, p, "local", kinds[k]] }
      }
      print line sprintf(" %9s", t " (" tl ")")
    }
  }
}
