# Debian's packages and source packages for the scripts that build
# libraries from them (scripts/windows-geo-deps.sh, scripts/wasm-geo-deps.sh);
# sourced, not run. Needs root for apt-get.

# Installs what is missing: the tools every such build runs (dpkg-source,
# cmake, ninja) and the packages named.
installa_mancanti() {
  local mancanti=() strumento pacchetto
  for strumento in dpkg-source:dpkg-dev cmake:cmake ninja:ninja-build; do
    command -v "${strumento%%:*}" > /dev/null || mancanti+=("${strumento#*:}")
  done
  for pacchetto in "$@"; do mancanti+=("$pacchetto"); done
  if [ ${#mancanti[@]} -gt 0 ]; then
    echo "installing: ${mancanti[*]}" >&2
    apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${mancanti[@]}" >&2
  fi
}

# A deb-src line of our own for the release the machine runs, when none is
# there.
sorgenti_debian() {
  if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    local codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$codename" "$codename" > /etc/apt/sources.list.d/scenario-builder-src.sources
    apt-get update -qq >&2
  fi
}

# The newest version of source package $1 the archive offers.
versione() { apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -1; }

# Downloads the source packages "NAME=VERSION"... into the current folder
# (logs in $registro) and unpacks them with dpkg-source (not as the sandbox
# user).
scarica_sorgenti() {
  local p dsc
  for p in "$@"; do
    apt-get source --download-only -qq "$p" > "$registro/${p%%=*}-source.log" 2>&1
  done
  for dsc in ./*.dsc; do
    dpkg-source -x "$dsc" > /dev/null 2>&1
  done
}
