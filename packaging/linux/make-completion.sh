#!/usr/bin/env bash
# make-completion.sh <ostrevan-cli> <output>: writes the bash completion of ostrevan-cli from
# its own --help (whose every command and option the tests hold against the tool's tables), so
# that the completion cannot fall behind the tool.
set -euo pipefail
export LC_ALL=C.UTF-8
help=$("$1" --help)

# The command lines of the "Příkazy:" block: "  config write SOUBOR   zapíše ..." gives the
# words "config write" (the lower-case words before the description).
commands=$(sed -n '/^Příkazy:/,/^$/p' <<<"$help" | grep -E '^  [a-z]' |
    sed -E 's/^  ([a-z][a-z-]*( [a-z][a-z-]*)?).*/\1/' | sed -E 's/ +$//')
top=$(cut -d' ' -f1 <<<"$commands" | sort -u | tr '\n' ' ')
options=$(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u | tr '\n' ' ')
# An option followed by a placeholder in capitals ("--settings SOUBOR") takes a value.
valued=$(grep -oE -- '--[a-z][a-z-]* [[:upper:]]' <<<"$help" | cut -d' ' -f1 | sort -u |
    tr '\n' '|')
valued=${valued%|}

{
    echo "# bash completion of ostrevan-cli, made from its --help"
    echo "_ostrevan_cli() {"
    echo '    local cur=${COMP_WORDS[COMP_CWORD]} words=() i'
    echo '    COMPREPLY=()'
    echo '    for ((i = 1; i < COMP_CWORD; i++)); do'
    echo '        case ${COMP_WORDS[i]} in'
    echo "        $valued) ((i++)) ;;"
    echo '        -*) ;;'
    echo '        *) words+=("${COMP_WORDS[i]}") ;;'
    echo '        esac'
    echo '    done'
    echo '    case ${COMP_WORDS[COMP_CWORD - 1]} in'
    echo "    $valued) return ;;"
    echo '    esac'
    echo '    if [[ $cur == -* ]]; then'
    echo "        mapfile -t COMPREPLY < <(compgen -W '$options' -- \"\$cur\")"
    echo '        return'
    echo '    fi'
    echo '    case ${#words[@]}:${words[0]:-} in'
    echo "    0:) mapfile -t COMPREPLY < <(compgen -W '$top' -- \"\$cur\") ;;"
    for first in $top; do
        subs=$(grep -E "^$first " <<<"$commands" | cut -d' ' -f2 | tr '\n' ' ' || true)
        [ -n "$subs" ] && echo "    1:$first) mapfile -t COMPREPLY < <(compgen -W '$subs' -- \"\$cur\") ;;"
    done
    echo '    esac'
    echo '}'
    echo 'complete -o default -F _ostrevan_cli ostrevan-cli'
} >"$2"
