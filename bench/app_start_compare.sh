#!/usr/bin/env bash
# The window application's start to its shown main window beside
# orvex-term's open and first screen of the same 100,000-message in-box
# (bench/app_start_compare.py).
# Usage: app_start_compare.sh <release build directory>
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exec python3 "$top/bench/app_start_compare.py" "${1:-build-release}"
