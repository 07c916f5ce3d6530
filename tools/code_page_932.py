"""The code page 932 (Shift_JIS) form of a character, as Windows and glibc
write it: the one rule by which the texts are encoded and typed characters
are counted.

Python's cp932 codec writes the 373 IBM extension characters that appear
twice in the code page in their NEC-selected rows (lead bytes ED and EE);
Windows and glibc write them in the IBM rows (FA to FC), and so does this
rule. A character has no usable form where the codec has none, where its
form would read back as another character (U+301C comes back as U+FF5E),
or where it would become one of the private-use single bytes.
"""

import unicodedata


def ibm_rows():
    """Maps each character of code page 932's IBM rows (FA to FC) to its bytes,
    as the codec itself decodes them."""
    rows = {}
    for lead in (0xFA, 0xFB, 0xFC):
        for trail in range(0x40, 0x100):
            try:
                character = bytes((lead, trail)).decode("cp932")
            except UnicodeDecodeError:
                continue
            rows.setdefault(character, bytes((lead, trail)))
    return rows


IBM_ROWS = ibm_rows()


def shift_jis(character):
    """Returns the code page 932 bytes of one character, or raises ValueError
    saying why it has none that can be used."""
    try:
        encoded = character.encode("cp932")
    except UnicodeEncodeError:
        raise ValueError("has no Shift_JIS (code page 932) form") from None
    back = encoded.decode("cp932")
    if back != character:
        raise ValueError(f"does not come back as itself from Shift_JIS: it would read back as {describe(back)}")
    if len(encoded) == 1 and encoded[0] >= 0x80 and unicodedata.category(back) in ("Cc", "Co"):
        raise ValueError(f"would become the private-use single byte {encoded[0]:02X}")
    if encoded[0] in (0xED, 0xEE) and character in IBM_ROWS:
        return IBM_ROWS[character]
    return encoded


def typed_form(character):
    """The code page 932 bytes that a character typed by a player counts as,
    or None where it has none and counts as one "?". The rule is the texts'
    own: a one-way character such as U+301C, which code page 932 would read
    back as another (U+FF5E), has no form, as in Windows' conversion."""
    try:
        return shift_jis(character)
    except ValueError:
        return None


def describe(character):
    """U+XXXX and the character itself, where it can be shown."""
    code = f"U+{ord(character):04X}"
    return code if unicodedata.category(character) in ("Cc", "Cf", "Cs", "Zl", "Zp") else f"{code} '{character}'"
