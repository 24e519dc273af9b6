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
