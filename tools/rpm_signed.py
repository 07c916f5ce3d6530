#!/usr/bin/env python3
"""Checks that a signed RPM is the unsigned one with a signature added, and nothing else.

  rpm_signed.py UNSIGNED SIGNED

An RPM is a lead (96 bytes), a signature header, then the package's own
header and payload. Signing adds the signature's tags to the signature
header and takes their room from its reserved space, so the two are
compared so: the leads and everything after the signature headers byte for
byte, and the signature headers tag by tag, where SIGNED holds every tag of
UNSIGNED with the same value and, besides, signatures alone. (Removing a
signature does not give the unsigned bytes back: rpm rewrites the reserved
space and the lead.)
"""
import struct
import sys
from pathlib import Path

LEAD = 96
HEADER_MAGIC = b'\x8e\xad\xe8\x01'
# The signature header's own tags: the region that describes its index, and
# the reserved space that signing takes its room from.
REGION, RESERVED = 62, 1008
# What signing adds: the header's OpenPGP signature (DSA and EdDSA keys in
# one tag, RSA in another) and the header-and-payload signatures of older
# rpms.
SIGNATURES = {267: "the header's signature (DSA or EdDSA)", 268: "the header's signature (RSA)",
              1002: 'a header-and-payload signature (RSA)', 1005: 'a header-and-payload signature (DSA)'}
# The bytes of one value of each fixed-size type (rpm's CHAR, INT8, INT16,
# INT32, INT64), by type number.
FIXED = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8}
BIN, STRING = 7, 6


def fail(message):
    print(f'rpm_signed: {message}', file=sys.stderr)
    sys.exit(1)


def signature_header(data, name):
    """({tag: (type, count, value bytes)}, where the package's header starts) of an RPM's bytes."""
    start = LEAD
    if data[start:start + 4] != HEADER_MAGIC:
        fail(f'{name} has no signature header after its lead')
    entries, size = struct.unpack('>II', data[start + 8:start + 16])
    index = start + 16
    store = index + 16 * entries
    tags = {}
    for number in range(entries):
        tag, kind, offset, count = struct.unpack('>IIiI', data[index + 16 * number:index + 16 * number + 16])
        at = store + offset
        if kind in FIXED:
            length = FIXED[kind] * count
        elif kind == BIN:
            length = count
        else:
            # Strings, NUL-terminated: one (STRING) or COUNT of them.
            length = 0
            for _ in range(1 if kind == STRING else count):
                length = data.index(b'\0', at + length) + 1 - at
        tags[tag] = (kind, count, data[at:at + length])
    end = store + size
    return tags, end + (-end % 8)


def main():
    if len(sys.argv) != 3:
        fail(__doc__)
    unsigned_path, signed_path = sys.argv[1:]
    unsigned, signed = Path(unsigned_path).read_bytes(), Path(signed_path).read_bytes()
    before, body = signature_header(unsigned, unsigned_path)
    after, signed_body = signature_header(signed, signed_path)
    if unsigned[:LEAD] != signed[:LEAD]:
        fail(f'{signed_path}: its lead is not the unsigned one\'s')
    if unsigned[body:] != signed[signed_body:]:
        fail(f'{signed_path}: its header and payload are not the unsigned one\'s, byte for byte')
    for tag, value in before.items():
        if tag in (REGION, RESERVED):
            continue
        if tag not in after:
            fail(f'{signed_path}: the signature header has lost its tag {tag}')
        if after[tag] != value:
            fail(f'{signed_path}: the signature header\'s tag {tag} is not the unsigned one\'s')
    if RESERVED in after and after[RESERVED][2].strip(b'\0'):
        fail(f'{signed_path}: its reserved space holds something')
    added = sorted(set(after) - set(before))
    others = [tag for tag in added if tag not in SIGNATURES]
    if others:
        fail(f'{signed_path}: signing added tags that are no signature: {others}')
    if not added:
        fail(f'{signed_path}: it holds no signature')
    print(f'rpm_signed: {Path(signed_path).name}: the unsigned RPM, byte for byte, with '
          f'{", ".join(SIGNATURES[tag] for tag in added)} added')


if __name__ == '__main__':
    main()
