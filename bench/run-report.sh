#!/usr/bin/env bash
# Runs the report benchmark: the front page through the engine and through bare QPainter, the
# merge component against the qpdf command, and the peak memory of a rendering.
set -euo pipefail
cd "$(dirname "$0")/.."
${BUILD_DIR:-build}/bin/report_bench "$@"
