#!/usr/bin/env bash
# The summaries list of the window application beside orvex-term on the
# same mailboxes of 10,000 and 100,000 messages (bench/summaries_compare.py).
# Usage: summaries_compare.sh <release build directory>
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exec python3 "$top/bench/summaries_compare.py" "${1:-build-release}"
