#!/bin/sh
# Runs a test with a HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR of its own,
# removed after it: what the game and Qt keep for a user is never read or
# written in a player's own. Usage: own-home.sh COMMAND...
set -eu
home=$(mktemp -d)
mkdir -m 0700 "$home/runtime"
status=0
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" "$@" || status=$?
rm -rf "$home"
exit "$status"
