#!/usr/bin/env bash
# Every text that the command line's code marks with Tr or TrNoop has a
# Japanese translation in po/ja.po that is not fuzzy, and ja.po compiles.
set -euo pipefail
root=$1
pot=$(mktemp)
trap 'rm -f "$pot"' EXIT
cd "$root"
xgettext --from-code=UTF-8 --language=C++ --keyword=Tr --keyword=TrNoop --package-name=nomvane-cli \
  --output="$pot" cli/*.cpp cli/*/*.cpp
sed -i "s/charset=CHARSET/charset=UTF-8/" "$pot"
msgfmt --check --output-file=/dev/null po/ja.po
# msgcmp names each message of the code that ja.po lacks or leaves untranslated.
msgcmp po/ja.po "$pot"
echo "every message translated"
