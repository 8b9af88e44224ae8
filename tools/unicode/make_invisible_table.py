#!/usr/bin/env python3
"""Writes frontend/invisible_characters.h, the one table of characters beyond ASCII that show nothing, or nothing
like themselves, which every front end refuses in a web address and escapes in a message.

    make_invisible_table.py [UCD_FOLDER] > frontend/invisible_characters.h

From Unicode's character database (Debian's unicode-data, /usr/share/unicode by default): the C1 controls, every
White_Space character, every Default_Ignorable_Code_Point, every format character (general category Cf), and the
blank letters and signs that look like a space: the Hangul fillers (Default_Ignorable already) and the blank
Braille pattern.
"""

import os
import re
import sys

BLANK_SIGNS = [(0x2800, 0x2800)]  # BRAILLE PATTERN BLANK: a letter-like sign that draws nothing


def ranges_with(path, wanted):
    found = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = [field.strip() for field in line.split("#", 1)[0].split(";")]
            if len(fields) < 2 or fields[1] != wanted:
                continue
            first, _, last = fields[0].partition("..")
            found.append((int(first, 16), int(last or first, 16)))
    return found


def format_characters(path):
    found = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            if len(fields) > 2 and fields[2] == "Cf":
                point = int(fields[0], 16)
                found.append((point, point))
    return found


def merged(ranges):
    out = []
    for first, last in sorted(ranges):
        if out and first <= out[-1][1] + 1:
            out[-1] = (out[-1][0], max(out[-1][1], last))
        else:
            out.append((first, last))
    return out


def main():
    ucd = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    with open(os.path.join(ucd, "ReadMe.txt"), encoding="utf-8") as f:
        version = re.search(r"Version (\d+\.\d+\.\d+)", f.read())
    ranges = [(0x80, 0x9F)]
    ranges += ranges_with(os.path.join(ucd, "PropList.txt"), "White_Space")
    ranges += ranges_with(os.path.join(ucd, "DerivedCoreProperties.txt"), "Default_Ignorable_Code_Point")
    ranges += format_characters(os.path.join(ucd, "UnicodeData.txt"))
    ranges += BLANK_SIGNS
    table = [r for r in merged(ranges) if r[1] >= 0x80]
    table = [(max(first, 0x80), last) for first, last in table]
    print("// The characters beyond ASCII that show nothing, or nothing like themselves: refused in web addresses")
    print("// and escaped in messages by every front end. Made by tools/unicode/make_invisible_table.py from")
    print(f"// Unicode {version.group(1) if version else '?'}: the C1 controls, White_Space, Default_Ignorable_Code_Point, the format")
    print("// characters (Cf) and the blank Braille pattern. The phone page's copy is made from this file.")
    print("#pragma once")
    print()
    print("namespace pictolock::frontend {")
    print()
    print("struct CodePointRange {")
    print("    char32_t first;")
    print("    char32_t last;")
    print("};")
    print()
    print("// In order, none touching the next; one range a line.")
    print("// clang-format off")
    print("inline constexpr CodePointRange invisibleCharacters[] = {")
    for first, last in table:
        print(f"    {{0x{first:04X}, 0x{last:04X}}},")
    print("};")
    print("// clang-format on")
    print()
    print("}  // namespace pictolock::frontend")


if __name__ == "__main__":
    main()
