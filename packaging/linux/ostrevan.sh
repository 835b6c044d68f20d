#!/bin/sh
# Starts Ostrevan with its own folder as the current folder, as the menu entry's Path and a
# Windows shortcut's "Start in" do: "Nápověda" opens the help document by its bare name, so
# that it is found from any terminal. Reached through a symbolic link (the package's
# /usr/bin/ostrevan), it follows the link to the program's real folder.
here=$(dirname "$(readlink -f "$0")") || exit 1
cd "$here" || exit 1
exec "$here/Ostrevan" "$@"
