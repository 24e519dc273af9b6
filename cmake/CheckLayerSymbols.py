#!/usr/bin/env python3
"""The layers hold at link time too: no object of a layer uses a symbol that only a layer above
it defines (an include check cannot see a function declared by hand).
Arguments: NAME OBJECTS NAME OBJECTS ..., bottom layer first; OBJECTS is a |-list."""
import subprocess
import sys


def symbols(objects, flag):
    out = subprocess.run(["nm", "-C", flag, *objects], capture_output=True, text=True, check=True)
    found = set()
    for line in out.stdout.splitlines():
        parts = line.split(None, 2) if flag == "--defined-only" else line.split(None, 1)
        if flag == "--defined-only" and len(parts) == 3 and parts[1] in "TDBRVWu":
            found.add(parts[2])
        elif flag == "-u" and len(parts) == 2:
            found.add(parts[1])
    return found


args = sys.argv[1:]
if not args or len(args) % 2:
    sys.exit("usage: CheckLayerSymbols.py NAME OBJECTS [NAME OBJECTS ...]")
layers = [(args[i], [o for o in args[i + 1].split("|") if o]) for i in range(0, len(args), 2)]
defined = [symbols(objs, "--defined-only") if objs else set() for _, objs in layers]
faults = []
for i, (name, objs) in enumerate(layers):
    if not objs:
        continue
    below = set().union(*defined[: i + 1])
    for sym in sorted(symbols(objs, "-u") - below):
        for j in range(i + 1, len(layers)):
            if sym in defined[j]:
                faults.append(f"{name} uses {sym}, defined in {layers[j][0]} above it")
                break
for f in faults:
    print(f)
print(f"{len(layers)} layers, {len(faults)} uses of a layer above")
sys.exit(1 if faults else 0)
