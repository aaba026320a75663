#!/usr/bin/env python3
"""The Windows console program's catalogue: po/ja.po's translated, non-fuzzy
entries as a C++ table sorted by the English text, for Tr's binary search.
The texts stay C literals as the .po writes them; the build compiles them
into code page 932 as every fixed text of the Windows build.

Also checks what msgfmt does not: each translation holds exactly the
operands ({1}, {2}, ...) of its English text.

    po-table.py PO OUTPUT.h     write the table
    po-table.py --check PO      only check
"""
import re
import sys

ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "r": "\r"}


def unescape(literal):
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(0)), literal)


def entries(path):
    """(english literal, japanese literal, line, fuzzy) for each entry."""
    entry, field, line_of = {}, None, 0
    fuzzy = False
    found = []

    def close():
        if "msgid" in entry and "msgstr" in entry:
            found.append((entry["msgid"], entry["msgstr"], line_of, fuzzy))

    with open(path, encoding="utf-8") as po:
        for number, raw in enumerate(po, 1):
            line = raw.strip()
            if not line:
                close()
                entry, field, fuzzy = {}, None, False
            elif line.startswith("#,") and "fuzzy" in line:
                fuzzy = True
            elif line.startswith("#"):
                continue
            elif line.startswith('"'):
                entry[field] += line[1:-1]
            else:
                keyword, _, rest = line.partition(" ")
                if keyword not in ("msgid", "msgstr"):
                    sys.exit(f"{path}:{number}: {keyword} is not used in this catalogue")
                if keyword in entry:
                    close()
                    entry, fuzzy = {}, False
                field = keyword
                entry[field] = rest[1:-1]
                if keyword == "msgid":
                    line_of = number
    close()
    return found


def main():
    check_only = sys.argv[1] == "--check"
    path = sys.argv[2] if check_only else sys.argv[1]
    table, faults = [], []
    for english, japanese, line, fuzzy in entries(path):
        if not english or not japanese or fuzzy:
            continue
        wanted = sorted(re.findall(r"\{\d+\}", english))
        if sorted(re.findall(r"\{\d+\}", japanese)) != wanted:
            faults.append(f"{path}:{line}: the translation must hold the operands {' '.join(wanted) or '(none)'}")
        table.append((unescape(english).encode("utf-8"), english, japanese))
    if faults:
        sys.exit("\n".join(faults))
    if check_only:
        return
    table.sort()
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write("// Made by scripts/po-table.py from po/ja.po; not to be edited.\n#pragma once\n\n#include <cstddef>\n\n")
        out.write("struct CatalogueEntry {\n  const char* english;\n  const char* japanese;\n};\n\n")
        out.write("constexpr CatalogueEntry kCatalogue[] = {\n")
        for _, english, japanese in table:
            out.write(f'    {{"{english}",\n     "{japanese}"}},\n')
        if not table:
            out.write('    {"", ""},\n')
        out.write("};\n")
        out.write(f"constexpr size_t kCatalogueSize = {len(table)};\n")


main()
