#!/usr/bin/env bash
# Runs one test in its own temporary working directory, with HOME and XDG_CONFIG_HOME inside it.
set -u
base=${VANTREL_TEST_TMP:-${TMPDIR:-/tmp}}
mkdir -p "$base"
dir=$(mktemp -d "$base/run.XXXXXX")
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_DATA_HOME="$dir/home/.local/share"
export XDG_RUNTIME_DIR="$dir/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$dir/" || exit 1
"$@"
rc=$?
cd /
if [ $rc -eq 0 ]; then rm -rf "$dir"; else echo "runtest: kept $dir" >&2; fi
exit $rc
