#!/bin/sh
# Runs movra_lv2_render (given as the arguments: a cross build's emulator,
# then the program) on every line of lv2_cases.txt beside this script; fails
# if any plugin is missing or silent.
set -u
cases=$(dirname "$0")/lv2_cases.txt
status=0
grep -v '^#' "$cases" | while read -r line; do
  # shellcheck disable=SC2086
  "$@" $line || echo failed
done >"${TMPDIR:-/tmp}/movra_lv2_render.$$" 2>&1
cat "${TMPDIR:-/tmp}/movra_lv2_render.$$"
grep -q '^failed$' "${TMPDIR:-/tmp}/movra_lv2_render.$$" && status=1
rm -f "${TMPDIR:-/tmp}/movra_lv2_render.$$"
exit $status
