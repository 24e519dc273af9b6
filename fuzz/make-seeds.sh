#!/usr/bin/env bash
# Builds the seed corpora of the fuzz targets from the examples, the string resources and
# files the CLI writes. Usage: fuzz/make-seeds.sh BUILD-FUZZ-DIR [CLI]
# CLI defaults to the ionwright tool of the fuzz build.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
cli=${2:-$build/ionwright}
corpus=$build/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export IONWRIGHT_HOME=$work/home IONWRIGHT_REGISTRY_DIR=$work/registry
export IONWRIGHT_SHM_PREFIX=iwseed_$$
mkdir -p "$IONWRIGHT_HOME"

for t in paramfile method extensions regfile rawdata instfiles instdef stringtable resourcescript; do
    mkdir -p "$corpus/$t"
done

# A method and a short simulated run, written by the library itself.
"$cli" method new "$work/m.exp" >/dev/null
"$cli" acquire "$work/m.exp" --out "$work/m.raw" --seconds 1 --force >/dev/null 2>&1 || true

# Byte prefixes choose the reader's mode (see each fuzz_*.cpp).
prefixed() { { printf "$1"; cat "$2"; } >"$3"; }
n=0
for f in "$src"/examples/instrument/* "$work/m.exp"; do
    for mode in '\000' '\001' '\002' '\003'; do
        prefixed "$mode" "$f" "$corpus/paramfile/seed$((n++))"
    done
done
cp "$work/m.exp" "$corpus/method/seed0"
head -c 4000 "$work/m.exp" >"$corpus/method/seed1"

prefixed '\000' "$src/examples/instrument/config.dat" "$corpus/instfiles/config"
prefixed '\001' "$src/examples/instrument/gradient.hplc" "$corpus/instfiles/hplc"
prefixed '\002' "$src/examples/instrument/raster.ptn" "$corpus/instfiles/pattern"
prefixed '\003' "$src/examples/instrument/SampleListInterface.txt" "$corpus/instfiles/samplelist"
printf '\004ES+Settings\nCapillary,3.5\nMode,2\nSource,ES,SET\nChannels,1,2,3\nEndOfES+Settings\n' \
    >"$corpus/instfiles/param"
printf '\005ES-Settings\nCapillary,2.5\nEndOfES-Settings\n' >"$corpus/instfiles/paramcache"

cp "$src/examples/simulated-instrument/instrument.ini" "$corpus/instdef/seed0"
head -n 200 "$src/resources/strings.tsv" >"$corpus/stringtable/seed0"
cp "$src/examples/resources/example.rc" "$corpus/resourcescript/seed0"
cp "$src/examples/resources/resource.h" "$corpus/resourcescript/seed1"
printf '# comment\n22010\tGENERAL\\tINFO\\n\n7\t\\\\x\r\n' >"$corpus/stringtable/seed1"

cat >"$corpus/regfile/seed0" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Fuzz\Key]
@="default"
"Text"="a \"quoted\" \\ value"
"Number"=dword:0000002a
"Bytes"=hex:01,02,ff,\
  00
"Expand"=hex(2):25,00,48,00,00,00
"Multi"=hex(7):61,00,00,00,62,00,00,00,00,00
"Gone"=-

[-HKEY_CURRENT_USER\Software\Fuzz]
REG
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Fuzz]\n"A"="b"\n"M"=hex(7):61,00,62,00,00\n' \
    >"$corpus/regfile/seed1"

# The raw data folder packed as fuzz_rawdata reads it: flag byte, files between separators.
if [ -d "$work/m.raw" ]; then
    for flag in '\000' '\001'; do
        {
            printf "$flag"
            first=1
            for f in header.txt functions.txt analog.txt scans.bin analog.bin; do
                [ $first = 1 ] || printf '\n@@IWFILE@@\n'
                first=0
                cat "$work/m.raw/$f" 2>/dev/null || true
            done
        } >"$corpus/rawdata/seed$((0x${flag:1}))"
    done
fi

IWFUZZ_WRITE_SEEDS=$corpus/extensions "$build/fuzz/fuzz_extensions" -runs=0 >/dev/null 2>&1
for t in "$corpus"/*; do echo "$(basename "$t"): $(ls "$t" | wc -l) seeds"; done
