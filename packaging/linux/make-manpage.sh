#!/usr/bin/env bash
# make-manpage.sh <ostrevan-cli> <version> <output>: writes the manual page ostrevan-cli.1,
# in Czech: a written header and description, then the tool's own --help, section by section
# (its commands, options, exit codes, files, environment and examples), so that the page and
# --help never tell two stories.
set -euo pipefail
export LC_ALL=C.UTF-8
help=$("$1" --help)
version=$2

{
    echo ".TH OSTREVAN-CLI 1 \"\" \"Ostrevan $version\" \"Ostrevan\""
    echo ".SH JMÉNO"
    echo "ostrevan-cli \\- modul QV-815A / QV-817A z příkazové řádky"
    echo ".SH POPIS"
    echo "\\fBostrevan-cli\\fR dělá z terminálu nebo ze skriptu to, co program Ostrevan"
    echo "v oknech: najde moduly na rozhraní, přečte typ a firmware, přečte a zapíše"
    echo "konfiguraci modulu jako profil, restartuje modul, nastaví jeho výstupy a čte"
    echo "jeho status registr. Nastavení rozhraní bere ze souboru Ostrevan.ini (viz"
    echo "SOUBORY) a knihovny rozhraní hledá ve složce programu."
    # The help's first line is the name above; every "Heading:" line opens a section and the
    # lines under it keep their layout.
    open=0
    while IFS= read -r line; do
        line=${line//\\/\\e}
        line=${line//-/\\-} # a minus, not a hyphen, so that options can be copied
        [[ $line == [.\']* ]] && line="\\&$line"
        if [[ $line =~ ^[^\ ].*:$ ]]; then
            [ "$open" -eq 1 ] && echo ".fi"
            heading=${line%:}
            echo ".SH \"${heading^^}\""
            echo ".nf"
            open=1
        elif [[ $line == "Použití: "* && $open -eq 0 ]]; then
            echo ".SH \"POUŽITÍ\""
            echo ".nf"
            echo "${line#Použití: }"
            open=1
        else
            echo "$line"
        fi
    done < <(tail -n +2 <<<"$help")
    [ "$open" -eq 1 ] && echo ".fi"
    echo ".SH \"VIZ TÉŽ\""
    echo "Ostrevan_Napoveda.pdf, nápověda programu Ostrevan (ve složce programu);"
    echo "CTIMNE.TXT"
} >"$3"
