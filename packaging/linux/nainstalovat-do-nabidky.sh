#!/usr/bin/env bash
# Adds Ostrevan to the applications menu of the current user: the desktop entry, its Exec
# pointing at the program in this folder, and the icon. Run it again after moving the folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
applications=$data/applications
icons=$data/icons/hicolor/256x256/apps

# An argument of Exec in double quotes: \ " ` $ take a backslash, and the backslashes of the
# result are doubled once more because the key's value is itself an escaped string; a % is
# a field code unless doubled.
quoted_exec_argument() {
    local text=$1
    text=${text//\\/\\\\}
    text=${text//\"/\\\"}
    text=${text//\`/\\\`}
    text=${text//\$/\\\$}
    text=${text//\\/\\\\}
    text=${text//%/%%}
    printf '"%s"' "$text"
}

# A plain string value: only the backslash is escaped.
string_value() {
    printf '%s' "${1//\\/\\\\}"
}

mkdir -p "$applications" "$icons"
cp "$here/ostrevan.png" "$icons/ostrevan.png"
while IFS= read -r line; do
    if [[ $line == Exec=* ]]; then
        printf 'Exec=%s\nPath=%s\n' "$(quoted_exec_argument "$here/Ostrevan")" "$(string_value "$here")"
    else
        printf '%s\n' "$line"
    fi
done <"$here/ostrevan.desktop" >"$applications/ostrevan.desktop.new"
mv "$applications/ostrevan.desktop.new" "$applications/ostrevan.desktop"
echo "Ostrevan je v nabídce aplikací: $applications/ostrevan.desktop"
