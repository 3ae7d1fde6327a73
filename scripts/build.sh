#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures and builds the project into DIR, quietly, as the
# `build` of scripts/lib/common.sh does; on a failure it shows the end of the build's output.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
build "$@"
