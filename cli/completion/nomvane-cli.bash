# bash completion for nomvane-cli: its options, the values of the options
# that take one (--name-encoding's and --sort's words, a file for --from),
# and a folder for DIR (the first operand, also --undo's and --redo's);
# SEARCH and REPLACEMENT are texts, not completed. Names may hold blanks,
# quotes and '=': the word is read as bash will pass it to the program,
# and readline quotes what it inserts.

# Every option, as --help names it.
_nomvane_cli_options="--first --all --remove -e --regex --start -i --ignore-case -n --dry-run --name-encoding
    -q --quiet --json -R --recursive --max-depth --dirs --include --exclude --hidden --sort --reverse --from
    --no-history --fix-conflicts --atomic --undo --redo --history -h --help -V --version --"

# The options that take a value: the words the value may be, one a line
# (none for a number, a glob or a text). Status 1: OPTION takes no value;
# 2: its value is a file's name.
_nomvane_cli_values() {
    case $1 in
        --name-encoding) printf '%s\n' auto cp932 utf-8 bytes ;;
        --sort) printf '%s\n' natural name mtime size ;;
        --max-depth | --include | --exclude | --start) ;;
        --from) return 2 ;;
        *) return 1 ;;
    esac
}

# What completes OPTION's value in `word` (the program's text), readline's
# part of it being `text`; status 1 when OPTION takes no value.
_nomvane_cli_value() {
    local option=$1 word=$2 text=$3 prefix=${4:-} kind=0 value
    _nomvane_cli_values "$option" >/dev/null || kind=$?
    case $kind in
        1) return 1 ;;
        2)
            compopt -o filenames 2>/dev/null
            _nomvane_cli_reply "$word" "$text" < <(compgen -f -- "${word#"$prefix"}" | while IFS= read -r value; do
                printf '%s%s\n' "$prefix" "$value"
            done)
            ;;
        *)
            _nomvane_cli_reply "$word" "$text" < <(_nomvane_cli_values "$option" | while IFS= read -r value; do
                printf '%s%s\n' "$prefix" "$value"
            done)
            ;;
    esac
    return 0
}

# The word as the program gets it: quotes and backslashes taken away
# (bash's rules; a quote left open runs to the end).
_nomvane_cli_dequote() {
    local word=$1 text= quote= c i
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then quote=; else text+=$c; fi
        elif [[ $c == '\' ]]; then
            i=$((i + 1))
            c=${word:i:1}
            # Inside double quotes a backslash quotes only these.
            if [[ $quote == '"' && $c != [\"\\\$\`] ]]; then text+='\'; fi
            text+=$c
        elif [[ $c == '"' ]]; then
            if [[ $quote ]]; then quote=; else quote='"'; fi
        elif [[ $c == "'" && -z $quote ]]; then
            quote="'"
        else
            text+=$c
        fi
    done
    printf '%s' "$text"
}

# Candidates (one a line) for the whole word `word` (the program's text);
# readline replaces only its own part of the word (`text`, what follows a
# quote or a character of COMP_WORDBREAKS such as '='), so what comes
# before that part is cut off each candidate. With `folders`, readline
# marks a folder with its slash only when its part is the whole name, so
# the slash is added here otherwise ("a=<Tab>").
_nomvane_cli_reply() {
    local word=$1 text=$2 folders=${3:-} candidate slash=
    text=$(_nomvane_cli_dequote "$text")
    local before=${word%"$text"}
    [[ $before$text == "$word" ]] || before=
    if [[ -n $folders && -n $before ]]; then
        slash=/
        compopt -o nospace 2>/dev/null
    fi
    COMPREPLY=()
    while IFS= read -r candidate; do
        [[ $candidate == "$word"* ]] && COMPREPLY+=("${candidate#"$before"}$slash")
    done
}

_nomvane_cli() {
    # bash splits the line at '=' and ':' too (COMP_WORDBREAKS): the
    # words that touch each other are joined again, as the program gets
    # them ("--include=*.jpg" one word, "a=b" one folder).
    local words=() i at=0 start line=${COMP_LINE:0:COMP_POINT}
    for ((i = 0; i <= COMP_CWORD; i++)); do
        local raw=${COMP_WORDS[i]} rest
        if [[ $i -eq COMP_CWORD ]]; then raw=${raw:0:${#line}}; fi
        rest=${line:at}
        local blanks=${rest%%[![:space:]]*}
        start=$((at + ${#blanks}))
        if [[ -n $raw ]]; then
            rest=${line:start}
            rest=${rest%%"$raw"*}
            start=$((start + ${#rest}))
        fi
        if [[ $i -gt 0 && $start -eq $at && ${#words[@]} -gt 1 ]]; then
            words[-1]+=$raw
        else
            words+=("$raw")
        fi
        at=$((start + ${#raw}))
    done
    local cword=$((${#words[@]} - 1))
    local cur
    cur=$(_nomvane_cli_dequote "${words[cword]}")
    # What readline replaces: bash hands it as the second argument.
    local text=$2

    # The value of the option before, or after its '='.
    local option=
    if [[ $cur == --*=* ]]; then
        option=${cur%%=*}
        _nomvane_cli_value "$option" "$cur" "$text" "$option="
        return
    fi
    if [[ $cword -gt 1 ]] && _nomvane_cli_value "${words[cword - 1]}" "$cur" "$text"; then
        return
    fi

    # Which operand the word is: options and their values do not count,
    # and after -- every word is an operand.
    local operand=0 ended= history=
    for ((i = 1; i < cword; i++)); do
        local word=${words[i]}
        if [[ -n $ended || $word != -* || $word == - ]]; then
            operand=$((operand + 1))
        elif [[ $word == -- ]]; then
            ended=1
        elif [[ $word == --history ]]; then
            history=1
        else
            local kind=0
            _nomvane_cli_values "$word" >/dev/null || kind=$?
            [[ $kind -eq 1 ]] || i=$((i + 1))
        fi
    done
    if [[ -z $ended && $cur == -* ]]; then
        _nomvane_cli_reply "$cur" "$text" < <(printf '%s\n' $_nomvane_cli_options)
        return
    fi
    if [[ $operand -eq 0 && -z $history ]]; then
        compopt -o filenames 2>/dev/null
        _nomvane_cli_reply "$cur" "$text" folders < <(compgen -d -- "$cur")
    fi
}
complete -F _nomvane_cli nomvane-cli
