# shellcheck shell=bash
# The checks of a script, written in TAP (the Test Anything Protocol) and
# counted by prove, Perl's TAP harness: the script says what passed and
# what failed, the harness counts, sums up and sets the exit status.
#
#   source scripts/tap.sh
#   tap_sotto_prove "$0" "$@"     # first: runs the script again under prove
#   tap_verifica WHAT COMMAND...  # one check: "ok N - WHAT" or "not ok N - WHAT"
#   tap_passo WHAT COMMAND...     # the same, the command's output indented
#   tap_fine                      # the plan "1..N"; exits non-zero on a failure
#
# Everything else the script prints goes out as it is: prove shows it and
# passes over what is not a test line (a test line starts at the line's start).

tap_numero=0
tap_falliti=()

# tap_sotto_prove SCRIPT ARGS...: unless prove is already running it, runs
# SCRIPT again under prove (installing Debian's perl, which carries prove,
# when it is missing) and ends with prove's status.
tap_sotto_prove() {
  [[ -n ${HARNESS_ACTIVE:-} ]] && return 0
  if ! command -v prove > /dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    { apt-get update -qq && apt-get install -y -qq perl; } > /dev/null || {
      echo "could not install perl, which carries prove" >&2
      exit 1
    }
  fi
  local script=$1
  shift
  # prove itself, with its console output (not the one for files, which
  # holds a script's lines until it ends) flushed line by line: into a pipe
  # or a file too, as under CI, each line shows when it is printed.
  exec perl -MApp::Prove -e '$| = 1; my $p = App::Prove->new; $p->process_args(@ARGV); exit($p->run ? 0 : 1)' \
    -- --verbose --formatter TAP::Formatter::Console --exec bash "$script" :: "$@"
}

tap_verifica() {
  local cosa=$1
  shift
  tap_numero=$((tap_numero + 1))
  if "$@"; then
    echo "ok $tap_numero - $cosa"
  else
    echo "not ok $tap_numero - $cosa"
    tap_falliti+=("$cosa")
    return 1
  fi
}

# Runs COMMAND with its output (both streams) indented, so that a runner's
# own test lines inside it stay its own.
tap_indentato() {
  "$@" 2>&1 | sed -u 's/^/    /'
  return "${PIPESTATUS[0]}"
}

tap_passo() {
  local cosa=$1
  shift
  tap_verifica "$cosa" tap_indentato "$@"
}

tap_fine() {
  echo "1..$tap_numero"
  if ((${#tap_falliti[@]} > 0)); then
    echo "# failed:"
    printf '#   %s\n' "${tap_falliti[@]}"
    exit 1
  fi
  exit 0
}
