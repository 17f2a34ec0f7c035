#!/usr/bin/env bash
# Sets up the machine, builds Quillmark and shows what the console tool
# offers. Converting the bundled samples comes with the conversion run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build/src/cli/quillmark --help
