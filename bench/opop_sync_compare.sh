#!/usr/bin/env bash
# opop_sync against the test O-POP server with 10,000 and 50,000 messages:
# the link's requests and bytes beside the differences, and poplib's UIDL
# of the same maildrop (bench/opop_sync_compare.py).
# Usage: opop_sync_compare.sh <release build directory>
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exec python3 "$top/bench/opop_sync_compare.py" "${1:-build-release}"
