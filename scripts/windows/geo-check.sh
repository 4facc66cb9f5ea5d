# shellcheck shell=bash
# scenario-tool.exe's import, export and compare under Wine against the Linux
# tool's (sourced by scripts/windows-test.sh once the Wine session runs; it
# uses its verifica, SB_WINE, TOOL, LIN_BUILD and SB_TMP).
#
# Both tools read the same files: a GPX and a GeoJSON track of the embedded
# line laid on the map by the Linux tool's export (one of them with the
# scatter of a GPS receiver and an elevation profile, so that both
# smoothings run), the shipped OpenStreetMap extract and a truncated GPX.
# Each run has a folder of its own and names its files by relative paths.
# Every file written must be byte-identical, the exit status the same, and
# the report on the standard streams the same but for what Windows does to
# them: CR LF line ends (text mode) and "\" between the folders of a path.

geo_esegui() {  # geo_esegui linux|windows CASE ARGS...
  local lato=$1 caso=$2
  shift 2
  local dir="$SB_TMP/geodati/$lato/$caso"
  mkdir -p "$dir/scritto"
  if [[ $lato == linux ]]; then
    (cd "$dir/scritto" && "$LIN_BUILD/scenario-tool" "$@" > ../stdout 2> ../stderr)
  else
    (cd "$dir/scritto" && "$SB_WINE" "$TOOL" "$@" > ../stdout.win 2> ../stderr.win)
  fi
  echo $? > "$dir/status"
  if [[ $lato == windows ]]; then
    local f
    for f in stdout stderr; do
      tr -d '\r' < "$dir/$f.win" | sed 's|\\\\|/|g; s|\\|/|g' > "$dir/$f"
      rm "$dir/$f.win"
    done
  fi
}

# Same status, same report, and every file written byte-identical.
geo_uguali() {  # geo_uguali CASE
  local l="$SB_TMP/geodati/linux/$1" w="$SB_TMP/geodati/windows/$1"
  if ! diff -r "$l" "$w" > "$SB_TMP/geodati/$1.diff" 2>&1; then
    head -20 "$SB_TMP/geodati/$1.diff" | sed 's/^/    /'
    return 1
  fi
  # The run did write: a case that fails on both sides alike shows itself.
  echo "    $1: status $(cat "$l/status"), $(find "$l/scritto" -type f | wc -l) files"
}

# The tracks, made by the Linux tool from the embedded line.
geo_ingressi() {
  local ing="$SB_TMP/geodati/ingressi" dati="$SB_ROOT/tests/data/geo"
  mkdir -p "$ing"
  "$LIN_BUILD/scenario-tool" example --out "$ing/esempio" > /dev/null || return 1
  local linea="$ing/esempio/LORVENA-CASTIRO _linea.txt"
  "$LIN_BUILD/scenario-tool" export --line "$linea" --anchor 46.2,8.95,37.5 --format geojson \
    --out "$ing/esempio.geojson" > /dev/null || return 1
  "$LIN_BUILD/scenario-tool" export --line "$linea" --anchor 46.2,8.95,37.5 --format gpx \
    --out "$ing/esempio.gpx" > /dev/null || return 1
  # About 3 m of scatter in each coordinate and 2 m in the elevation, over a
  # profile that climbs and falls: awk's fixed seed gives one file.
  awk 'BEGIN { srand(36) }
       /<trkpt / { n++; match($0, /lat="[^"]*"/); lat = substr($0, RSTART + 5, RLENGTH - 6)
                   match($0, /lon="[^"]*"/); lon = substr($0, RSTART + 5, RLENGTH - 6)
                   printf "      <trkpt lat=\"%.8f\" lon=\"%.8f\"><ele>%.2f</ele></trkpt>\n",
                     lat + (rand() - 0.5) * 0.00008, lon + (rand() - 0.5) * 0.00011,
                     300 + 40 * sin(n / 900) + n * 0.02 + (rand() - 0.5) * 7
                   next }
       { print }' "$ing/esempio.gpx" > "$ing/rumore.gpx"
  head -c 4000 "$ing/esempio.gpx" > "$ing/troncato.gpx"
  cp "$dati/liechtenstein-2013-08-03.osm.pbf" "$ing/li.osm.pbf"
}

geo_caso() {  # geo_caso CASE WHAT ARGS...: both tools, then the comparison
  local caso=$1 cosa=$2
  shift 2
  geo_esegui linux "$caso" "$@"
  geo_esegui windows "$caso" "$@"
  verifica "scenario-tool.exe $cosa: as the Linux tool, byte for byte" geo_uguali "$caso"
}

geo_verifica() {
  geo_ingressi || {
    verifica "the tracks for import are made" false
    return
  }
  local ing=../../../ingressi
  geo_caso gpx "import of a GPX track (JSON report)" \
    import "$ing/esempio.gpx" --name GPX --out linea --json
  geo_caso rumore "import of a GPX track with scatter and elevation" \
    import "$ing/rumore.gpx" --name RUMORE --code R00036 --km-start 12.5 --out linea
  geo_caso geojson "import of a GeoJSON track (JSON report)" \
    import "$ing/esempio.geojson" --name GJ --out linea --json
  geo_caso osm "import of the OpenStreetMap extract" \
    import "$ing/li.osm.pbf" --from Schaan-Vaduz --to Tisis --name LI --out linea
  geo_caso osm-json "import of the OpenStreetMap extract (JSON report)" \
    import "$ing/li.osm.pbf" --from Schaan-Vaduz --to Tisis --name LI --out linea --json
  geo_caso troncato "import of a truncated GPX (its message, nothing written)" \
    import "$ing/troncato.gpx" --name T --out linea
  # The line import made of the extract, on the map at the anchor it printed.
  local li="../../../linux/osm/scritto/linea/LI_linea.txt" ancora
  ancora=$(sed -n 's/.*(--anchor \([^)]*\)).*/\1/p' "$SB_TMP/geodati/linux/osm/stdout")
  local formato
  for formato in geojson gpx kml; do
    geo_caso "export-$formato" "export --format $formato" \
      export --line "$li" --anchor "$ancora" --format "$formato" --out "li.$formato"
  done
  geo_caso compare "compare with a tolerance passed (status 1)" \
    compare --line "$ing/esempio/LORVENA-CASTIRO _linea.txt" --track "$ing/rumore.gpx" \
    --anchor 46.2,8.95,37.5 --tolerance 1
  geo_caso compare-json "compare without an anchor (JSON report)" \
    compare --line "../../../linux/rumore/scritto/linea/RUMORE_linea.txt" --track "$ing/rumore.gpx" --json
}
