#!/usr/bin/env bash
# Continuous integration: the release artifacts, built by scripts/release.sh
# and used as an author would.
#
#  - the .deb unpacked into a clean folder (dpkg -x): scenario-tool --version,
#    its programs needing no shared library but the C library's, no newer
#    than its Depends (scripts/linux-portability.sh), check on the guide's
#    example, the man page; pack with the builders it installed, for Linux
#    and for Windows, and the Linux one run: its files byte-identical to
#    compile's, plus the documents as given;
#  - the .zip's executables under Wine: --version of both programs (and the
#    version resource), R47093.exe building the embedded scenario as the
#    Linux builder does, pack --target windows with the zip's own tool and
#    builders, the packed builders run in empty folders (the guide's example,
#    and a scenario with a code: exit 1), byte-identical to compile; a packed
#    builder made on Windows for Linux, run on Linux;
#  - a damaged packed builder: its message, its status (4), nothing written;
#  - SHA256SUMS.
#
# Each check is a test in TAP, counted by prove (scripts/tap.sh): the script
# runs itself under prove, which ends with "Result: PASS" or "Result: FAIL"
# and a non-zero status on any failure. The .vsix files are left to
# scripts/ci-editor.sh.
set -uo pipefail
SB_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$SB_ROOT"
# shellcheck source=scripts/tap.sh
source "$SB_ROOT/scripts/tap.sh"
tap_sotto_prove "$0" "$@"
# shellcheck source=scripts/windows/wine-session.sh
source "$SB_ROOT/scripts/windows/wine-session.sh"

verifica() { tap_verifica "$@" || true; }
fine() {
  sb_chiudi_sessione
  [[ -n ${TMP_CI:-} && -z ${SB_KEEP:-} ]] && rm -rf "$TMP_CI"
  tap_fine
}
interrompi() {
  tap_verifica "$*" false
  fine
}
log() { echo "== release-ci: $*"; }

sb_installa_pacchetti || interrompi "could not install the packages needed"
command -v unzip > /dev/null || { DEBIAN_FRONTEND=noninteractive apt-get install -y -qq unzip > /dev/null; }

log "scripts/release.sh"
SB_RELEASE_VSIX=${SB_RELEASE_VSIX:-0} bash scripts/release.sh || interrompi "scripts/release.sh failed"
R="$SB_ROOT/out/release"
versione=$(sed -n 's/^project(scenario_builder VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
TMP_CI=$(mktemp -d "${TMPDIR:-/tmp}/sb-release.XXXXXX")

verifica "SHA256SUMS holds every artifact and each checks" \
  bash -c "cd '$R' && [[ \$(wc -l < SHA256SUMS) -eq \$(ls | grep -vc SHA256SUMS) ]] && sha256sum --quiet -c SHA256SUMS"

# Byte comparison of a packed builder's run with compile's: the package
# files, then the documents as given. uguali DIR_RUN DIR_COMPILE NAME CODE DOC_DIR
uguali() {
  local run=$1 comp=$2 nome=$3 codice=$4 docs=$5 f
  for f in "$comp"/*; do cmp -s "$f" "$run/$(basename "$f")" || return 1; done
  for f in note rallentamenti scheda_treno; do
    cmp -s "$docs/${nome}_${codice}_$f.txt" "$run/${nome}_${codice}_$f.txt" || return 1
  done
  # Nothing else: the two texts are gone.
  [[ $(find "$run" -mindepth 1 | wc -l) -eq $(($(find "$comp" -mindepth 1 | wc -l) + 4)) ]]
}

# ---------------------------------------------------------------------------
log "the .deb, unpacked into a clean folder"
DEB=$(ls "$R"/*.deb)
D="$TMP_CI/deb"
dpkg -x "$DEB" "$D"
TOOL="$D/usr/bin/scenario-tool"
ES="$D/usr/share/doc/scenario-builder/examples"
verifica "the .deb installs scenario-tool, R47093, both builders and the man page" \
  test -x "$TOOL" -a -x "$D/usr/bin/R47093" -a -x "$D/usr/share/scenario-builder/builders/R47093" \
  -a -f "$D/usr/share/scenario-builder/builders/R47093.exe" -a -f "$D/usr/share/man/man1/scenario-tool.1"
verifica "the installed scenario-tool --version says $versione" \
  bash -c "[[ \$('$TOOL' --version) == 'scenario-tool $versione' ]]"
verifica "the installed R47093 --version says $versione" \
  bash -c "[[ \$('$D/usr/bin/R47093' --version) == 'R47093 $versione' ]]"
# The programs need the C library alone, no newer than the .deb says.
glibc_deb=$(dpkg-deb -f "$DEB" Depends | sed -n 's/.*libc6 (>= \([0-9.]*\)).*/\1/p')
verifica "the installed programs need only the C library (>= $glibc_deb) and import runs in an empty environment" \
  tap_indentato bash "$SB_ROOT/scripts/linux-portability.sh" "$D/usr/bin" "$glibc_deb"
verifica "the installed check passes the guide's example" \
  "$TOOL" check --line "$ES/VALLETTA_linea.txt" --run "$ES/VALLETTA_R90001-.txt"
verifica "the man page describes pack" grep -q '^\.SS pack' "$D/usr/share/man/man1/scenario-tool.1"
if command -v man > /dev/null; then
  verifica "man renders the page" bash -c "man -l '$D/usr/share/man/man1/scenario-tool.1' > /dev/null 2>&1"
fi

pack_valletta() {  # pack_valletta TOOL OUT [ARGS...]
  local tool=$1 out=$2
  shift 2
  "$tool" pack --line "$ES/VALLETTA_linea.txt" --run "$ES/VALLETTA_R90001-.txt" \
    --card "$ES/VALLETTA_R90001_scheda_treno.txt" --slowdowns "$ES/VALLETTA_R90001_rallentamenti.txt" \
    --notes "$ES/VALLETTA_R90001_note.txt" --name VALLETTA --code R90001 --out "$out" "$@"
}
verifica "the installed pack makes a Linux builder with the installed builder" pack_valletta "$TOOL" "$TMP_CI/pk-linux"
verifica "... and a Windows one" pack_valletta "$TOOL" "$TMP_CI/pk-win" --target windows
mkdir -p "$TMP_CI/run-linux" "$TMP_CI/compile"
cp "$TMP_CI/pk-linux/R90001" "$TMP_CI/run-linux/"
(cd / && "$TMP_CI/run-linux/R90001" > /dev/null 2>&1)
verifica "the packed Linux builder exits 0" test $? -eq 0
"$TOOL" compile --line "$ES/VALLETTA_linea.txt" --run "$ES/VALLETTA_R90001-.txt" --name VALLETTA --code R90001 \
  --out "$TMP_CI/compile" > /dev/null
verifica "its files are compile's, and the documents as given" \
  uguali "$TMP_CI/run-linux" "$TMP_CI/compile" VALLETTA R90001 "$ES"

mkdir -p "$TMP_CI/guasto"
head -c -50 "$TMP_CI/pk-linux/R90001" > "$TMP_CI/guasto/R90001"
chmod +x "$TMP_CI/guasto/R90001"
(cd / && "$TMP_CI/guasto/R90001" < /dev/null > /dev/null 2> "$TMP_CI/guasto.err")
rc=$?
verifica "a cut packed builder exits 4, says so, and writes nothing" \
  bash -c "[[ $rc -eq 4 ]] && grep -q damaged '$TMP_CI/guasto.err' && [[ \$(ls '$TMP_CI/guasto' | wc -l) -eq 1 ]]"

log "the .tar.gz, unpacked anywhere"
T="$TMP_CI/tgz"
mkdir -p "$T"
tar -xzf "$(ls "$R"/*.tar.gz)" -C "$T"
T=$(find "$T" -mindepth 1 -maxdepth 1 -type d | head -n 1)
verifica "the .tar.gz holds bin/ and share/ in one folder" test -x "$T/bin/scenario-tool" -a -x "$T/bin/R47093"
verifica "its scenario-tool finds its builders for both systems" \
  bash -c "'$T/bin/scenario-tool' pack --line '$ES/VALLETTA_linea.txt' --run '$ES/VALLETTA_R90001-.txt' \
    --card '$ES/VALLETTA_R90001_scheda_treno.txt' --slowdowns '$ES/VALLETTA_R90001_rallentamenti.txt' \
    --notes '$ES/VALLETTA_R90001_note.txt' --out '$TMP_CI/pk-tgz' --target windows > /dev/null &&
    '$T/bin/scenario-tool' pack --line '$ES/VALLETTA_linea.txt' --run '$ES/VALLETTA_R90001-.txt' \
    --card '$ES/VALLETTA_R90001_scheda_treno.txt' --slowdowns '$ES/VALLETTA_R90001_rallentamenti.txt' \
    --notes '$ES/VALLETTA_R90001_note.txt' --out '$TMP_CI/pk-tgz' > /dev/null &&
    [[ -s '$TMP_CI/pk-tgz/R90001.exe' && -x '$TMP_CI/pk-tgz/R90001' ]]"

# ---------------------------------------------------------------------------
log "the .zip under Wine"
sb_compila_windows > /dev/null || interrompi "the Windows check programs did not build"
ZIP=$(ls "$R"/*.zip)
Z="$TMP_CI/zip"
mkdir -p "$Z"
unzip -q "$ZIP" -d "$Z"
Z=$(find "$Z" -name scenario-tool.exe -printf '%h\n' | head -n 1)
verifica "the .zip holds scenario-tool.exe, R47093.exe, both builders, the docs and the example" \
  test -f "$Z/scenario-tool.exe" -a -f "$Z/R47093.exe" -a -f "$Z/builders/R47093" -a -f "$Z/builders/R47093.exe" \
  -a -f "$Z/docs/README.md" -a -f "$Z/docs/examples/VALLETTA_linea.txt"
for exe in scenario-tool R47093; do
  verifica "$exe.exe carries ProductVersion $versione" \
    bash -c "strings -el '$Z/$exe.exe' | grep -A1 -x ProductVersion | grep -q -x '$versione'"
  verifica "$exe.exe carries a FileDescription" bash -c "strings -el '$Z/$exe.exe' | grep -q -x FileDescription"
done

sb_avvia_sessione || interrompi "could not start Xvfb and Wine"
w() { "$SB_WINE" "$@"; }
verifica "scenario-tool.exe --version says $versione" \
  bash -c "[[ \$('$SB_WINE' '$Z/scenario-tool.exe' --version | tr -d '\r') == 'scenario-tool $versione' ]]"
verifica "R47093.exe --version says $versione" \
  bash -c "[[ \$('$SB_WINE' '$Z/R47093.exe' --version | tr -d '\r') == 'R47093 $versione' ]]"

mkdir -p "$TMP_CI/r47093-win" "$TMP_CI/r47093-linux"
cp "$Z/R47093.exe" "$TMP_CI/r47093-win/"
cp "$D/usr/bin/R47093" "$TMP_CI/r47093-linux/"
(cd "$TMP_CI" && w "$TMP_CI/r47093-win/R47093.exe" > /dev/null 2>&1)
verifica "the zip's R47093.exe exits 0" test $? -eq 0
(cd / && "$TMP_CI/r47093-linux/R47093" > /dev/null 2>&1)
verifica "its files are the Linux builder's" \
  bash -c "cd '$TMP_CI/r47093-linux' && for f in LORVENA*; do cmp -s \"\$f\" '$TMP_CI/r47093-win/'\"\$f\" || exit 1; done"

ZES="$Z/docs/examples"
wp() { sb_percorso_windows "$1"; }
pack_win() {  # pack_win LINE RUN NAME CODE OUT [ARGS...]: the zip's tool packs
  local linea=$1 treno=$2 nome=$3 codice=$4 out=$5
  shift 5
  (cd "$TMP_CI" && w "$Z/scenario-tool.exe" pack --line "$(wp "$linea")" --run "$(wp "$treno")" \
    --card "$(wp "$ZES/VALLETTA_R90001_scheda_treno.txt")" \
    --slowdowns "$(wp "$ZES/VALLETTA_R90001_rallentamenti.txt")" --notes "$(wp "$ZES/VALLETTA_R90001_note.txt")" \
    --name "$nome" --code "$codice" --out "$(wp "$out")" --color never "$@" > "$out.log" 2>&1)
}
# The documents as the packed builder writes them, named for each scenario.
documenti() {  # documenti NAME CODE DIR
  mkdir -p "$3"
  for f in note rallentamenti scheda_treno; do cp "$ZES/VALLETTA_R90001_$f.txt" "$3/${1}_${2}_$f.txt"; done
}

# scenario LABEL LINE RUN NAME CODE EXIT [PACK ARGS...]
scenario() {
  local etichetta=$1 linea=$2 treno=$3 nome=$4 codice=$5 attesa=$6 rc
  shift 6
  local base="$TMP_CI/$etichetta"
  mkdir -p "$base/run-win" "$base/run-linux" "$base/compile"
  pack_win "$linea" "$treno" "$nome" "$codice" "$base/pk-win" --target windows "$@"
  verifica "$etichetta: scenario-tool.exe packs a Windows builder" test -f "$base/pk-win/$codice.exe"
  pack_win "$linea" "$treno" "$nome" "$codice" "$base/pk-linux" --target linux "$@"
  verifica "$etichetta: scenario-tool.exe packs a Linux builder" test -f "$base/pk-linux/$codice"
  "$TOOL" compile --line "$linea" --run "$treno" --name "$nome" --code "$codice" --out "$base/compile" > /dev/null 2>&1
  documenti "$nome" "$codice" "$base/docs"

  cp "$base/pk-win/$codice.exe" "$base/run-win/"
  (cd "$TMP_CI" && w "$base/run-win/$codice.exe" > /dev/null 2>&1)
  rc=$?
  verifica "$etichetta: the packed $codice.exe exits $attesa under Wine" test "$rc" -eq "$attesa"
  verifica "$etichetta: its files are compile's, and the documents as given" \
    uguali "$base/run-win" "$base/compile" "$nome" "$codice" "$base/docs"

  cp "$base/pk-linux/$codice" "$base/run-linux/"
  chmod +x "$base/run-linux/$codice"
  (cd / && "$base/run-linux/$codice" > /dev/null 2>&1)
  rc=$?
  verifica "$etichetta: the Linux builder packed on Windows exits $attesa" test "$rc" -eq "$attesa"
  verifica "$etichetta: its files are compile's, and the documents as given" \
    uguali "$base/run-linux" "$base/compile" "$nome" "$codice" "$base/docs"
}
scenario valletta "$ZES/VALLETTA_linea.txt" "$ZES/VALLETTA_R90001-.txt" VALLETTA R90001 0
scenario "with-a-code" "$SB_ROOT/tests/data/piccola_linea.txt" "$SB_ROOT/tests/data/corsa_segnale_occupato.txt" \
  "Linea è" R12345 1 --allow-errors

mkdir -p "$TMP_CI/guasto-win"
head -c -50 "$TMP_CI/valletta/pk-win/R90001.exe" > "$TMP_CI/guasto-win/R90001.exe"
(cd "$TMP_CI" && w "$TMP_CI/guasto-win/R90001.exe" > /dev/null 2>&1; echo $? > "$TMP_CI/guasto-win.rc") &
guasto_pid=$!
# The message box waits for OK: the probe finds it by its title (the packed
# scenario's code, which the damaged bytes still hold) and presses OK (its
# other checks are for the box of code 1250, not this one). A box the probe
# did not find would wait for ever: past 30 s more the builder is ended.
w "$SB_ROOT/out/windows/check/window-probe.exe" message 30000 R90001 > "$TMP_CI/guasto-win.probe" 2>&1
for _ in $(seq 30); do kill -0 "$guasto_pid" 2>/dev/null || break; sleep 1; done
if kill -0 "$guasto_pid" 2>/dev/null; then
  pkill -f "guasto-win/R90001.exe" || true
  echo 124 > "$TMP_CI/guasto-win.rc"
fi
wait "$guasto_pid" || true
verifica "a cut packed .exe shows its message box, exits 4 and writes nothing" \
  bash -c "grep -q 'ok.*the message box is shown' '$TMP_CI/guasto-win.probe' && [[ \$(cat '$TMP_CI/guasto-win.rc') == 4 ]] && [[ \$(ls '$TMP_CI/guasto-win' | wc -l) -eq 1 ]]"

fine
