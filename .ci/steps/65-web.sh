#!/usr/bin/env bash
# The web page: the build command of docs/web.md builds it with Debian's
# Emscripten, then the browser tests play it in Debian's chromium, headless,
# driven by puppeteer-core from the npm registry at the versions of the
# committed lockfile, and compare it with the native nuv-headless. Debian's
# npm is not installed: it conflicts with the machine's own node, which brings
# its npm. It runs before the package step, which puts the page built here
# (build-web/web) into the server's Debian package.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

ci_install cmake make g++ emscripten node-acorn terser brotli chromium

# The screens the page must equal come from the native runner, and the page
# plays against the native score server too (its libraries come with .ci/run).
cmake -S . -B build >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target nuv-headless nuv-server

# The command is the first line of the code block after the marker comment.
web_command="$(awk '/<!-- ci:web-command -->/{found=1; next} found && /^```/{getline; print; exit}' docs/web.md)"
[ -n "$web_command" ] || { echo "docs/web.md has no web build command" >&2; exit 1; }
rm -rf build-web
echo "+ $web_command"
bash -c "$web_command"
for file in index.html nuv.js nuv.wasm nuv_page.js nuv_page.css nuv.webmanifest nuv_icon.svg nuv_sw.js nuv.html; do
  [ -s "build-web/web/$file" ] || { echo "build-web/web/$file is missing" >&2; exit 1; }
done
# The compressed copies the server sends: there for the large files, the same
# bytes once decompressed, and never older than their file, or the server
# would take them for copies of an earlier build and send the file itself.
for file in index.html nuv.js nuv.wasm nuv_page.js nuv_page.css nuv_sw.js nuv.html; do
  plain="build-web/web/$file"
  gzip -dc "$plain.gz" | cmp -s - "$plain" || { echo "$plain.gz is not $plain compressed" >&2; exit 1; }
  brotli -dc "$plain.br" | cmp -s - "$plain" || { echo "$plain.br is not $plain compressed" >&2; exit 1; }
  for copy in "$plain.gz" "$plain.br"; do
    if [ "$plain" -nt "$copy" ]; then echo "$copy is older than $plain" >&2; exit 1; fi
  done
done

(cd tests/web && npm ci --no-audit --no-fund)
# Configured again now that node_modules is there, which turns the browser tests on.
cmake -S . -B build-web -DNUV_HEADLESS_PROGRAM="$PWD/build/nuv-headless" \
      -DNUV_SERVER_PROGRAM="$PWD/build/src/server/nuv-server" >/dev/null
ctest --test-dir build-web -N -R '^web_server_test$' | grep -q 'Total Tests: 1' \
  || { echo "the page's test against the score server is not on" >&2; exit 1; }
ctest --test-dir build-web --output-on-failure -j "${JOBS:-2}"
[ "$(ctest --test-dir build-web -N | awk '/Total Tests:/ { print $3 }')" -gt 0 ] || { echo "no browser tests ran" >&2; exit 1; }
