#!/usr/bin/env python3
"""Writes src/poi/translit_table.inc: the closest Windows-1252 text of every
character that Windows-1252 lacks and that has a reasonable Latin form, and
the pairs of letter and combining mark that Windows-1252 holds as one letter.

    scripts/gen_translit_table.py > src/poi/translit_table.inc

Only the Python standard library is used (its Unicode database); the output
is committed, so the build never runs this script.

How a character finds its text:

1. The fixed choices below: letters whose stroke, bar or hook is no
   combining mark (Ł, Đ, ı ...), typographic dashes, primes and quotes, the
   Cyrillic and Greek alphabets, and characters that stand for nothing
   visible (zero-width spaces, direction marks, variation selectors,
   combining marks), whose text is empty.
2. Otherwise its compatibility decomposition (NFKD), cut into a base
   character and its combining marks. Each base keeps as many of its marks
   as Windows-1252 has a precomposed letter for (ǻ gives å, ế gives ê,
   ǖ gives ü, ș gives s); a base that is itself outside Windows-1252 takes
   its fixed choice from step 1 and loses its marks (ά gives a).
3. A character that neither step gives a text for, or that comes out as
   nothing but blanks without being a space itself, has no entry: the
   converter writes '?' for it.

Cyrillic follows the German transliteration (Duden): Ж, Ш Sch, Ч Tsch,
Щ Schtsch, В W, З and С S, Ц Z, Х Ch, Ю Ju, Я Ja, Ё Jo, Й I, Ы Y, Э E,
and the hard and the soft sign are left out. Greek follows ELOT 743 without
its accents: Β V, Η I, Θ Th, Υ Y, Φ F, Χ Ch, Ψ Ps, Ω O. One letter becomes
the same letters whatever its neighbours: a name in capitals keeps the
capital only on the first letter of Sch.

Two choices differ from plain mark removal: the Hungarian double acute is
the long form of the umlaut, so ő and ű become ö and ü; the schwa Ə becomes
Ä, as Azerbaijani writes it where the letter is missing. ẞ becomes SS.
"""

import sys
import unicodedata

MAX_TEXT = 7  # bytes of the longest text (Schtsch); the C++ entry holds 7


def cp1252_table():
    """Code point -> Windows-1252 byte, including the five undefined bytes,
    which stand for the C1 controls of the same number."""
    table = {}
    for b in range(256):
        try:
            ch = bytes([b]).decode("cp1252")
        except UnicodeDecodeError:
            ch = chr(b)
        table[ord(ch)] = b
    return table


CP1252 = cp1252_table()

FIXED = {}


def fixed(pairs):
    for k, v in pairs.items():
        FIXED[ord(k) if isinstance(k, str) else k] = v


# Letters with a stroke, bar, hook or other part that is no combining mark.
fixed({
    "Ł": "L", "ł": "l", "Đ": "D", "đ": "d", "Ħ": "H", "ħ": "h", "Ŧ": "T", "ŧ": "t",
    "ı": "i", "ĸ": "k", "Ŋ": "N", "ŋ": "n", "Ő": "Ö", "ő": "ö", "Ű": "Ü", "ű": "ü",
    "ẞ": "SS", "Ə": "Ä", "ə": "ä", "Ǝ": "E", "ǝ": "e", "Ɛ": "E", "ɛ": "e", "Ɔ": "O", "ɔ": "o",
    "ƀ": "b", "Ɓ": "B", "ɓ": "b", "Ƃ": "B", "ƃ": "b", "Ƈ": "C", "ƈ": "c", "Ɖ": "D", "ɖ": "d",
    "Ɗ": "D", "ɗ": "d", "Ƌ": "D", "ƌ": "d", "Ƒ": "F", "Ɠ": "G", "ɠ": "g", "Ɨ": "I", "ɨ": "i",
    "Ƙ": "K", "ƙ": "k", "ƚ": "l", "Ɲ": "N", "ɲ": "n", "ƞ": "n", "Ɵ": "O", "Ƥ": "P", "ƥ": "p",
    "ƫ": "t", "Ƭ": "T", "ƭ": "t", "Ʈ": "T", "Ʋ": "V", "ʋ": "v", "Ƴ": "Y", "ƴ": "y", "Ƶ": "Z",
    "ƶ": "z", "Ǥ": "G", "ǥ": "g", "Ȥ": "Z", "ȥ": "z", "ȡ": "d", "ȴ": "l", "ȵ": "n", "ȶ": "t",
    "ȷ": "j", "Ⱥ": "A", "Ȼ": "C", "ȼ": "c", "Ƚ": "L", "Ⱦ": "T", "ȿ": "s", "ɀ": "z", "Ƀ": "B",
    "Ʉ": "U", "ʉ": "u", "Ʌ": "V", "Ɇ": "E", "ɇ": "e", "Ɉ": "J", "ɉ": "j", "Ɋ": "Q", "ɋ": "q",
    "Ɍ": "R", "ɍ": "r", "Ɏ": "Y", "ɏ": "y",
})

# Dashes, primes, quotes and signs that Windows-1252 has a plain form of.
fixed({
    0x2010: "-", 0x2011: "-", 0x2012: "-", 0x2015: "-", 0x2043: "-", 0x2212: "-",
    0x2032: "'", 0x2035: "'", 0x201B: "'", 0x02BC: "'", 0x02BB: "'", 0x02B9: "'", 0x02C8: "'",
    0x2033: '"', 0x2036: '"', 0x201F: '"', 0x02BA: '"',
    0x2044: "/", 0x2215: "/", 0x2216: "\\", 0x2217: "*", 0x2223: "|", 0x2053: "~",
    0x2264: "<=", 0x2265: ">=", 0x1680: " ", 0x2028: " ", 0x2029: " ",
})

# Characters that show nothing: their text is empty.
for cp in [0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x2060, 0xFEFF, 0x034F]:
    FIXED[cp] = ""
for lo, hi in [(0x202A, 0x202E), (0x2066, 0x2069), (0xFE00, 0xFE0F), (0x0300, 0x036F), (0x1AB0, 0x1AFF),
               (0x1DC0, 0x1DFF), (0x20D0, 0x20FF), (0xFE20, 0xFE2F)]:
    for cp in range(lo, hi + 1):
        if unicodedata.category(chr(cp)) in ("Mn", "Me", "Cf"):
            FIXED[cp] = ""

CYRILLIC = {
    "А": "A", "Б": "B", "В": "W", "Г": "G", "Д": "D", "Е": "E", "Ё": "Jo", "Ж": "Sch", "З": "S",
    "И": "I", "Й": "I", "К": "K", "Л": "L", "М": "M", "Н": "N", "О": "O", "П": "P", "Р": "R",
    "С": "S", "Т": "T", "У": "U", "Ф": "F", "Х": "Ch", "Ц": "Z", "Ч": "Tsch", "Ш": "Sch",
    "Щ": "Schtsch", "Ъ": "", "Ы": "Y", "Ь": "", "Э": "E", "Ю": "Ju", "Я": "Ja",
    # Ukrainian, Belarusian, Serbian, Macedonian
    "Є": "Je", "І": "I", "Ї": "Ji", "Ґ": "G", "Ў": "U", "Ђ": "Dj", "Ј": "J", "Љ": "Lj",
    "Њ": "Nj", "Ћ": "C", "Џ": "Dž", "Ѓ": "G", "Ќ": "K", "Ѕ": "Dz",
}
GREEK = {
    "Α": "A", "Β": "V", "Γ": "G", "Δ": "D", "Ε": "E", "Ζ": "Z", "Η": "I", "Θ": "Th", "Ι": "I",
    "Κ": "K", "Λ": "L", "Μ": "M", "Ν": "N", "Ξ": "X", "Ο": "O", "Π": "P", "Ρ": "R", "Σ": "S",
    "Τ": "T", "Υ": "Y", "Φ": "F", "Χ": "Ch", "Ψ": "Ps", "Ω": "O",
}
for alphabet in (CYRILLIC, GREEK):
    for upper, text in alphabet.items():
        FIXED[ord(upper)] = text
        FIXED[ord(upper.lower())] = text.lower()
FIXED[ord("ς")] = "s"

# The blocks whose characters may get a text; everything else is '?'.
BLOCKS = [
    (0x0080, 0x024F),  # C1 controls, Latin Extended-A and -B
    (0x0250, 0x02FF),  # IPA letters, modifier letters
    (0x0300, 0x036F),  # combining marks
    (0x0370, 0x03FF),  # Greek
    (0x0400, 0x04FF),  # Cyrillic
    (0x1680, 0x1680),  # Ogham space
    (0x1AB0, 0x1AFF), (0x1DC0, 0x1DFF),  # more combining marks
    (0x1E00, 0x1EFF),  # Latin Extended Additional
    (0x1F00, 0x1FFF),  # Greek Extended
    (0x2000, 0x20CF),  # punctuation, super- and subscripts, currency
    (0x20D0, 0x20FF),  # combining marks for symbols
    (0x2100, 0x218F),  # letterlike symbols, number forms
    (0x2200, 0x22FF),  # mathematical operators (the fixed ones only)
    (0x2460, 0x24FF),  # enclosed alphanumerics
    (0x3000, 0x3000),  # ideographic space
    (0xFB00, 0xFB06),  # Latin ligatures
    (0xFE00, 0xFE0F), (0xFE20, 0xFE2F),  # variation selectors, half marks
    (0xFEFF, 0xFEFF),  # zero-width no-break space
    (0xFF01, 0xFF5E),  # fullwidth ASCII
    (0x1D400, 0x1D7FF),  # mathematical letters and digits
]


def base_text(cluster):
    """The text of one base character with its marks, or None."""
    base, marks = cluster[0], cluster[1:]
    if ord(base) in FIXED:
        return FIXED[ord(base)]
    if ord(base) not in CP1252:
        return None
    for keep in range(len(marks), -1, -1):
        composed = unicodedata.normalize("NFC", base + marks[:keep])
        if len(composed) == 1 and ord(composed) in CP1252:
            return composed
    return None


def text_of(cp):
    ch = chr(cp)
    if cp in FIXED:
        return FIXED[cp]
    decomposed = unicodedata.normalize("NFKD", ch)
    if decomposed == ch:
        return None
    clusters = []
    for c in decomposed:
        if unicodedata.combining(c) and clusters:
            clusters[-1] += c
        else:
            clusters.append(c)
    parts = [base_text(c) for c in clusters]
    if any(p is None for p in parts):
        return None
    text = "".join(parts)
    if text.strip() == "" and unicodedata.category(ch) != "Zs":
        return None
    return text


def c_bytes(text):
    """A C string literal body; a hex escape is cut off with "" before a hex digit."""
    out, escaped = "", False
    for c in text:
        if ord(c) >= 0x80 or c in "\\\"":
            out += "\\x%02X" % CP1252[ord(c)]
            escaped = True
            continue
        if escaped and c in "0123456789abcdefABCDEF":
            out += '" "'
        out += c
        escaped = False
    return out


def main():
    entries = []
    for lo, hi in BLOCKS:
        for cp in range(lo, hi + 1):
            if cp in CP1252:
                continue
            text = text_of(cp)
            if text is None:
                continue
            encoded = bytes(CP1252[ord(c)] for c in text)
            if len(encoded) > MAX_TEXT:
                continue
            entries.append((cp, text))
    compose = []
    for cp, byte in sorted(CP1252.items(), key=lambda kv: kv[1]):
        d = unicodedata.normalize("NFD", chr(cp))
        if len(d) == 2 and ord(d[0]) in CP1252 and unicodedata.combining(d[1]):
            compose.append((CP1252[ord(d[0])], ord(d[1]), byte))

    out = sys.stdout
    out.write("// Generated by scripts/gen_translit_table.py from the Unicode %s database;\n"
              % unicodedata.unidata_version)
    out.write("// do not edit. See the script for how each text was chosen.\n\n")
    out.write("// Sorted by code point. Texts are Windows-1252.\n")
    out.write("constexpr TranslitEntry kTranslit[] = {\n")
    for cp, text in entries:
        out.write('    {0x%04X, "%s", %d},\n' % (cp, c_bytes(text), len(text)))
    out.write("};\n\n")
    out.write("// A letter followed by a combining mark that Windows-1252 holds as one\n")
    out.write("// letter. Sorted by mark, then by letter.\n")
    out.write("constexpr ComposeEntry kCompose[] = {\n")
    for base, mark, byte in sorted(compose, key=lambda e: (e[1], e[0])):
        out.write("    {0x%04X, 0x%02X, 0x%02X},\n" % (mark, base, byte))
    out.write("};\n")


if __name__ == "__main__":
    main()
