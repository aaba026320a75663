# bash completion for nomvane-cli: its options, the values of
# --name-encoding and --sort, a file for --from, and a folder for DIR (the
# first operand) and for --undo's DIR; SEARCH and REPLACEMENT are texts,
# not completed.

_nomvane_cli() {
    local cur prev
    if declare -F _init_completion >/dev/null; then
        local words cword
        _init_completion -n = || return
    else
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD - 1]}
    fi

    local options="--first --all --remove -e --regex --start -i --ignore-case -n --dry-run --name-encoding -q --quiet --json
        -R --recursive --max-depth --dirs --include --exclude --hidden
        --sort --reverse --from --no-history --fix-conflicts --atomic --undo --redo --history -h --help -V --version --"
    local encodings="auto cp932 utf-8 bytes"
    local keys="natural name mtime size"

    case $prev in
        --name-encoding)
            COMPREPLY=($(compgen -W "$encodings" -- "$cur"))
            return
            ;;
        --sort)
            COMPREPLY=($(compgen -W "$keys" -- "$cur"))
            return
            ;;
        --from)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
        --max-depth | --include | --exclude | --start)
            return
            ;;
    esac
    if [[ $cur == --name-encoding=* ]]; then
        COMPREPLY=($(compgen -W "$encodings" -- "${cur#--name-encoding=}"))
        return
    fi
    if [[ $cur == --sort=* ]]; then
        COMPREPLY=($(compgen -W "$keys" -- "${cur#--sort=}"))
        return
    fi

    # Which operand the word is: options and their values do not count,
    # and after -- every word is an operand.
    local i operand=0 ended=
    for ((i = 1; i < COMP_CWORD; i++)); do
        local word=${COMP_WORDS[i]}
        if [[ -n $ended || $word != -* || $word == - ]]; then
            operand=$((operand + 1))
        elif [[ $word == -- ]]; then
            ended=1
        elif [[ $word == --name-encoding || $word == --max-depth || $word == --include || $word == --exclude ||
            $word == --sort || $word == --from || $word == --start ]]; then
            i=$((i + 1))
        fi
    done
    if [[ -z $ended && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    if [[ $operand -eq 0 ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -d -- "$cur"))
    fi
}
complete -F _nomvane_cli nomvane-cli
