#!/usr/bin/env bash
# The bash completion as bash-completion runs it: the options, the values
# of --name-encoding, a folder for DIR and nothing for the texts after it;
# and the zsh completion read by zsh where zsh is there.
set -uo pipefail
root=$1
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
mkdir -p "$here/photos" "$here/pics"
touch "$here/photo.txt"
cd "$here"
status=0

complete_words() {  # the words of a command line, the last one being completed
  bash -c '
    . /usr/share/bash-completion/bash_completion 2>/dev/null
    . "$0"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _nomvane_cli nomvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' "$root/cli/completion/nomvane-cli.bash" "$@"
}

expect() {  # what, the completions wanted, then the words
  local what=$1 wanted=$2
  shift 2
  local got
  got=$(complete_words "$@")
  if [ "$got" != "$wanted" ]; then
    echo "$what: wanted '$wanted', got '$got'"
    status=1
  fi
}

expect "an option" "--name-encoding " nomvane-cli --name-e
expect "the short options too" "-n " nomvane-cli -n
expect "the encodings" "auto bytes cp932 utf-8 " nomvane-cli --name-encoding ""
expect "an encoding after =" "cp932 " nomvane-cli --name-encoding=cp
expect "DIR is a folder" "photos pics " nomvane-cli --all p
expect "DIR after an option's value" "photos pics " nomvane-cli --name-encoding cp932 p
expect "the keys of --sort" "mtime " nomvane-cli --sort m
expect "a key after =" "name natural " nomvane-cli --sort=na
expect "--from takes a file" "photo.txt photos " nomvane-cli --from photo
expect "DIR after --from's list" "photos pics " nomvane-cli --from photo.txt p
expect "--start's number is no folder" "" nomvane-cli -e --start p
expect "DIR after --start's number" "photos pics " nomvane-cli -e --start 5 p
expect "SEARCH is a text" "" nomvane-cli photos p
expect "after --, an operand" "" nomvane-cli -- photos -x

if command -v zsh >/dev/null; then
  zsh -n "$root/cli/completion/_nomvane-cli" || { echo "zsh cannot read its completion"; status=1; }
fi
[ $status -eq 0 ] && echo "completions as wanted"
exit $status
