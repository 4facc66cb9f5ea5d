#!/usr/bin/env bash
# scenario-tool.exe lsp under Wine: the framing on Windows' standard streams
# (binary, no CR LF translation), a malformed header answered, the line
# description found beside the train run through a drive-letter URI, the
# check run (a hover on a signal whose cell another took), a clean exit.
#   lsp-check.sh WINE TOOL.exe FOLDER WINDOWS-PATH-OF-FOLDER
set -uo pipefail
wine=$1 tool=$2 dir=$3 windir=$4
mkdir -p "$dir"
"$(dirname "$0")/../../out/default/scenario-tool" example --out "$dir" > /dev/null 2>&1 ||
  "$wine" "$tool" example --out "$windir" > /dev/null 2>&1
uri="file:///$(tr '\\' '/' <<< "$windir")/LORVENA-CASTIRO%20_R47093-.txt"
frame() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
run='[generale]\r\nsegnale,   1500,   1, 5, 6,  0, 1,    0,  0,0,0, 0\r\nsegnale,   1510,   1, 5, 6,  0, 1,    0,  0,0,0, 0\r\n[fine]\r\n'
# The hover reads the check the server keeps, made on its worker thread: the
# rest is sent once the train run's diagnostics are out.
: > "$dir/lsp-out.bin"
{
  printf 'Content-Length: x\r\n\r\n'
  frame '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'
  frame '{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"'"$uri"'","languageId":"scenario-corsa","version":1,"text":"'"$run"'"}}}'
  for _ in $(seq 1 100); do
    grep -q 'publishDiagnostics' "$dir/lsp-out.bin" && break
    sleep 0.5
  done
  frame '{"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":{"uri":"'"$uri"'"},"position":{"line":2,"character":2}}}'
  frame '{"jsonrpc":"2.0","id":3,"method":"shutdown"}'
  frame '{"jsonrpc":"2.0","method":"exit"}'
} | timeout 90 "$wine" "$tool" lsp > "$dir/lsp-out.bin" 2> "$dir/lsp-err.txt"
rc=$?
ok=0
[[ $rc -eq 0 ]] || { echo "    exit status $rc"; ok=1; }
grep -q '"code":-32700' "$dir/lsp-out.bin" || { echo "    no parse error for the bad header"; ok=1; }
grep -q 'cell 31 holds signal' "$dir/lsp-out.bin" || { echo "    no hover with the cell"; ok=1; }
# Every header of the answer ends with CR LF CR LF, never CR CR LF.
! grep -q $'\r\r' "$dir/lsp-out.bin" || { echo "    line ends translated"; ok=1; }
((ok == 0)) || head -c 2000 "$dir/lsp-out.bin" | sed 's/^/    /'
exit $ok
