#!/usr/bin/env bash
# Whether the Linux programs run on a plain x86-64 Linux, as the release
# promises:
#
#   linux-portability.sh BINDIR [GLIBC]
#
#  - scenario-tool and R47093 in BINDIR need no shared library but the C
#    library's own (ldd: libc, libm, the loader, the vDSO): the C++ runtime
#    and the geodata libraries are linked in;
#  - the newest symbol version they take from the C library is at most GLIBC
#    (the .deb's Depends; given as e.g. 2.36);
#  - scenario-tool import, run with an empty environment (no LD_LIBRARY_PATH,
#    no PATH), makes a line of the shipped OpenStreetMap extract and export
#    puts it on the map.
#
# Prints a line per check and "linux-portability: PASS" or "... FAIL" at the
# end; exits non-zero on a failure.
set -uo pipefail
radice=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=$(cd "${1:?usage: linux-portability.sh BINDIR [GLIBC]}" && pwd)
glibc=${2:-}
esito=0
dichiara() {  # dichiara WHAT STATUS
  if [[ $2 -eq 0 ]]; then echo "ok - $1"; else
    echo "FAILED - $1"
    esito=1
  fi
}

for p in scenario-tool R47093; do
  estranee=$(ldd "$bin/$p" 2>&1 | grep -v -E '^\s*(linux-vdso\.so|libc\.so\.6|libm\.so\.6|/lib64/ld-linux-x86-64\.so\.2)' |
    sed 's/^\s*//')
  [[ -z $estranee ]]
  dichiara "$p needs only the C library's shared libraries${estranee:+ (also: ${estranee//$'\n'/, })}" $?
  if [[ -n $glibc ]]; then
    massima=$(objdump -T "$bin/$p" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -1)
    [[ $(printf '%s\n%s\n' "$massima" "$glibc" | sort -V | tail -1) == "$glibc" ]]
    dichiara "$p takes symbols up to GLIBC_$massima from the C library (at most $glibc)" $?
  fi
done

lavoro=$(mktemp -d "${TMPDIR:-/tmp}/sb-portability.XXXXXX")
trap 'rm -rf "$lavoro"' EXIT
cp "$radice/tests/data/geo/liechtenstein-2013-08-03.osm.pbf" "$lavoro/li.osm.pbf"
(cd "$lavoro" && env -i "$bin/scenario-tool" import li.osm.pbf --from Schaan-Vaduz --to Tisis --name LI \
  --out linea > import.log 2>&1)
dichiara "scenario-tool import in an empty environment makes the line (status $?)" $?
(cd "$lavoro" && env -i "$bin/scenario-tool" export --line linea/LI_linea.txt --anchor 47.16859279,9.50815559,34.722428 \
  --format gpx --out li.gpx > export.log 2>&1 && grep -q '<trkpt' li.gpx)
dichiara "scenario-tool export in an empty environment writes the GPX" $?
[[ $esito -eq 0 ]] || sed 's/^/    /' "$lavoro"/*.log

if [[ $esito -eq 0 ]]; then echo "linux-portability: PASS"; else echo "linux-portability: FAIL"; fi
exit $esito
