#!/usr/bin/env bash
# Fetching 10,000 messages from a private Dovecot: orvex-term beside
# Python's poplib and fetchmail (bench/pop_compare.py).
# Usage: pop_compare.sh <release build directory>
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exec python3 "$top/bench/pop_compare.py" "${1:-build-release}"
