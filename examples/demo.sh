#!/usr/bin/env bash
# The demonstration run by ./run demo: ionwright is on PATH.
set -euo pipefail
ionwright --version

work=${IONWRIGHT_HOME:-${TMPDIR:-/tmp}}/demo
mkdir -p "$work"

echo
echo "== Parameter files"
method=$work/demo.par
ionwright paramfile demo "$method"
echo "-- $method, written through every output form:"
cat "$method"
echo "-- every entry (section, name, value):"
ionwright paramfile dump "$method"
echo "-- lookups:"
echo "cache mode, Type in FUNCTION 2:         $(ionwright paramfile get "$method" Type --section 'FUNCTION 2' --cache)"
echo "cache mode, Type without a section:     $(ionwright paramfile get "$method" Type --cache) (the last one of the file)"
echo "scan mode, Type from FUNCTION 1 on:     $(ionwright paramfile get "$method" Type --section 'FUNCTION 1')"
echo "scan mode, Start Mass before FUNCTION 2: $(ionwright paramfile get "$method" 'Start Mass' --section 'FUNCTION 1' --end 'FUNCTION 2')"
if ionwright paramfile get "$method" 'Not Written' --cache >/dev/null; then
    echo "unexpected: a not-in-file value was written" >&2
    exit 1
fi
echo "Not Written is absent (exit status 1), as a not-in-file value should be"

examples=$(cd "$(dirname "$0")" && pwd)
echo
echo "== Installation paths (from the registry store)"
ionwright paths | sed -n "1,12p"
echo
echo "== Instrument files"
ionwright config show --dir "$examples/instrument" | sed -n "1,15p"
ionwright samplelist count --file "$examples/instrument/SampleListInterface.txt"
ionwright hplc show "$examples/instrument/gradient.hplc"
ionwright pattern show "$examples/instrument/raster.ptn" | sed -n "1,8p"
echo
echo "== Status share between processes"
ionwright status set 12 "Acquiring demo" --string
echo "another process reads item 12: $(ionwright status get 12)"
echo
echo "== Simulated instrument for two seconds"
ionwright simulate --instrument "$examples/simulated-instrument/instrument.ini" --seconds 2 | sed -n "1,20p"

# Then: a method, its report, a simulated run into a raw data file, and that file read back.
echo
"$(dirname "$0")/demo-acquire.sh"

# Last of all: the tune window on the simulated instrument, every tab and dialog as a picture.
echo
echo "== The tune window"
pictures=$work/tune-window
ionwright tune --png "$pictures" --seconds 5 | sed "s|^|wrote |"
echo "The tune window's tabs and dialogs are in $pictures"
