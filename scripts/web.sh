#!/usr/bin/env bash
# Builds the web page (preset web: the voices' WebAssembly module, the page
# and its worklet, in build/web) and serves it on 127.0.0.1:
#   scripts/web.sh [port]     default port 8027; Ctrl-C stops the server
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --web
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)" --target movra_web
exec node bridges/web/serve.mjs build/web "${1:-8027}"
