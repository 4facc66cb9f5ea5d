#!/usr/bin/env bash
# Fuzzes the item reader, the whole compilation and the binary file decoders
# (with `scenario-tool dump`) under AddressSanitizer and
# UndefinedBehaviorSanitizer, each for SECONDS (default 600).
#
#   scripts/fuzz.sh [SECONDS] [HARNESS...]      HARNESS: lettore, compila, binari, controllo, lsp, ampio
#   scripts/fuzz.sh --minimise [HARNESS...]
#
# Builds tests/fuzz with clang into out/fuzz; the corpora grow in
# out/fuzz/corpus/<harness> from run to run, seeded from the embedded
# scenario, tests/data, tests/data/bad and the minimised corpus kept in the
# repository (tests/fuzz/corpus/<harness>), so that a short run starts where
# the longer ones got. A finding is saved as
# out/fuzz/findings/<harness>-crash-… (or leak-, timeout-, oom-) and makes
# the script fail; replay one with out/fuzz/fuzz_<harness> FILE.
#
# --minimise merges what the local runs found into the repository's corpus:
# tests/fuzz/corpus/<harness> becomes the smallest set of inputs that covers
# everything the two together cover (commit it afterwards).
set -euo pipefail
cd "$(dirname "$0")/.."
minimizza=""
if [ "${1:-}" = "--minimise" ]; then
  minimizza=1
  shift
  secondi=0
else
  secondi="${1:-600}"
  shift || true
fi
harness=("$@")
[ ${#harness[@]} -gt 0 ] || harness=(lettore compila binari controllo lsp ampio)

# clang and libFuzzer (Debian: clang-14 and its compiler runtime).
clangxx=""
for c in clang++-14 clang++; do
  if command -v "$c" >/dev/null; then clangxx="$c"; break; fi
done
fuzzer_lib() { compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; }
if [ -z "$clangxx" ] || ! fuzzer_lib; then
  echo "installing: clang-14 libclang-rt-14-dev"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq clang-14 libclang-rt-14-dev
  clangxx=clang++-14
fi
command -v cmake >/dev/null || scripts/ensure-tools.sh

out=out/fuzz
generatore=()
[ -f "$out/CMakeCache.txt" ] || generatore=(-G Ninja)
cmake -S tests/fuzz -B "$out" "${generatore[@]}" -DCMAKE_CXX_COMPILER="$clangxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! cmake --build "$out" -j2 >"$out/build.log" 2>&1; then
  # The harnesses are built with clang: say why they did not build.
  grep -E "error|warning" "$out/build.log" | head -40
  echo "fuzz: the harnesses did not build (whole log: $out/build.log)"
  exit 1
fi

# Seeds: written afresh each run; the corpora keep what the fuzzer found.
rm -rf "$out/semi"
"$out/fuzz_semi" "$out/semi" tests/data/piccola_linea.txt tests/data/piccola_corsa.txt \
  tests/data/*.txt tests/data/compile/*/linea.txt tests/data/compile/*/corsa.txt
if compgen -G "tests/data/bad/*" >/dev/null; then
  for f in tests/data/bad/*; do
    cp "$f" "$out/semi/lettore/bad_$(basename "$f")"
    cp "$f" "$out/semi/compila/bad_$(basename "$f")"
    cp "$f" "$out/semi/controllo/bad_$(basename "$f")"
  done
fi
# The language server: the texts of fuzz_compila, and raw editor sessions.
mkdir -p "$out/semi/lsp"
cp "$out/semi/compila/"* tests/fuzz/lsp/* "$out/semi/lsp/"
# Texts made large: the seeds of fuzz_compila, behind the two bytes that say
# which text grows and how.
mkdir -p "$out/semi/ampio"
for f in "$out/semi/compila/"*; do
  printf '\001\002' | cat - "$f" >"$out/semi/ampio/a_$(basename "$f")"
  printf '\000\001' | cat - "$f" >"$out/semi/ampio/b_$(basename "$f")"
done
mkdir -p "$out/findings"

# The plan of the longest route takes a while under the sanitizers: inputs
# of the compilation get a generous time limit.
declare -A opzioni=(
  [lettore]="-max_len=65536 -timeout=10"
  [compila]="-max_len=65536 -timeout=60"
  [binari]="-max_len=16384 -timeout=10"
  [controllo]="-max_len=65536 -timeout=60"
  [lsp]="-max_len=65536 -timeout=60"
  # Half a MiB of text for each input: a cost linear in it checks in well
  # under a second under the sanitizers, one growing with its square does not.
  [ampio]="-max_len=8192 -timeout=20"
)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

if [ -n "$minimizza" ]; then
  for h in "${harness[@]}"; do
    [ -n "${opzioni[$h]+x}" ] || { echo "unknown harness '$h' (lettore, compila, binari)" >&2; exit 64; }
    tenuto="tests/fuzz/corpus/$h"
    nuovo="$out/minimo-$h"
    rm -rf "$nuovo"
    mkdir -p "$nuovo" "$tenuto" "$out/corpus/$h"
    echo "== minimising the corpus of fuzz_$h"
    # shellcheck disable=SC2086
    "$out/fuzz_$h" -merge=1 "$nuovo" "$tenuto" "$out/corpus/$h" "$out/semi/$h" -dict=tests/fuzz/scenario.dict \
      -rss_limit_mb=2048 ${opzioni[$h]} >"$out/$h-minimo.log" 2>&1
    rm -rf "$tenuto"
    mv "$nuovo" "$tenuto"
    echo "   $tenuto: $(ls "$tenuto" | wc -l) files, $(du -sh "$tenuto" | cut -f1)"
  done
  exit 0
fi

for h in "${harness[@]}"; do
  [ -n "${opzioni[$h]+x}" ] || { echo "unknown harness '$h' (lettore, compila, binari, controllo, lsp, ampio)" >&2; exit 64; }
done

# fuzza HARNESS: one harness for its time; its report goes to $out/HARNESS.esito
# and its status says whether it found something.
fuzza() {
  local h=$1 log="$out/$1.log" runs cov
  mkdir -p "$out/corpus/$h"
  # The repository's corpus is read, never written: new inputs go to out/fuzz.
  local tenuto=()
  [ -d "tests/fuzz/corpus/$h" ] && tenuto=("tests/fuzz/corpus/$h")
  # shellcheck disable=SC2086
  if "$out/fuzz_$h" "$out/corpus/$h" "${tenuto[@]}" "$out/semi/$h" -dict=tests/fuzz/scenario.dict \
      -max_total_time="$secondi" -rss_limit_mb=2048 ${opzioni[$h]} -print_final_stats=1 \
      -artifact_prefix="$out/findings/$h-" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 || true)
    echo "   no finding: $runs inputs, ${cov:-cov: ?}, corpus $(ls "$out/corpus/$h" | wc -l) files" >"$out/$h.esito"
    return 0
  fi
  {
    echo "   FINDING (log: $log):"
    grep -E 'ERROR|SUMMARY|property does not hold|runtime error|Test unit written' "$log" | head -20 | sed 's/^/   /'
  } >"$out/$h.esito"
  return 1
}

# The harnesses run SB_FUZZ_JOBS at a time (3 unless told otherwise): each
# for its own time on the clock, so that together they take a fraction of the
# sum; the reports come in the harnesses' order.
lavori="${SB_FUZZ_JOBS:-3}"
falliti=()
for ((k = 0; k < ${#harness[@]}; k += lavori)); do
  gruppo=("${harness[@]:k:lavori}")
  pid=()
  for h in "${gruppo[@]}"; do
    fuzza "$h" &
    pid+=($!)
  done
  for n in "${!gruppo[@]}"; do
    h=${gruppo[$n]}
    wait "${pid[$n]}" || falliti+=("$h")
    echo "== fuzz_$h for ${secondi}s"
    cat "$out/$h.esito"
  done
done
if [ ${#falliti[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${falliti[*]}" >&2
  exit 1
fi
echo "fuzzing: no finding"
