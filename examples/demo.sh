#!/usr/bin/env bash
# The demonstration run by ./run demo: ionwright is on PATH.
set -euo pipefail
ionwright --version
