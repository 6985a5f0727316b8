#!/usr/bin/env python3
"""Not written yet: skipped."""
import sys
sys.exit(77)
