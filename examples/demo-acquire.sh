#!/usr/bin/env bash
# The acquisition part of the demonstration: an example method, its report, a short simulated
# run into a raw data file, and that file read back. ionwright is on PATH.
set -euo pipefail
work=${IONWRIGHT_HOME:-${TMPDIR:-/tmp}}/demo
mkdir -p "$work"
method=$work/example.exp
raw=$work/example.raw

echo "== an example method"
ionwright method new "$method"
ionwright method show "$method"

echo
echo "== its report"
ionwright method report "$method"

echo
echo "== a simulated run of 20 seconds"
ionwright acquire "$method" --out "$raw" --seconds 20 --lock-mass --force

echo
echo "== the raw data file"
ionwright raw show "$raw"
