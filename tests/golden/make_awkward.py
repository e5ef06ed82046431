#!/usr/bin/env python3
"""Writes awkward.dat and awkward-mercator.dat: records whose every field is
hard for some format (empty texts, separators, markup characters, umlauts,
the five bytes Windows-1252 leaves undefined, control characters, NaN with
and without payload, infinities, negative zero, extreme values). Run it from
this folder; the files are checked in."""
import struct

BLOCK8 = b"\x01\0\0\0\0\0\0\0"
BLOCK16 = b"\0\0\0\0\x02\0\0\0\x20\0\0\0\0\0\0\0"


def text(t: bytes) -> bytes:
    # The writer's rule: an empty text is a single blank.
    if not t:
        t = b" "
    return b"".join(bytes([c, 0]) for c in t) + b"\0\0"


def raw_text(t: bytes) -> bytes:
    # A foreign file may hold truly empty strings.
    return b"".join(bytes([c, 0]) for c in t) + b"\0\0"


def bits(b: int) -> float:
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def record(texts, coords, encode=text) -> bytes:
    # Header, Name, Remark, HouseNumber, Street, City, Extra7, PostCode, Extra9
    out = b"".join(encode(t) for t in texts) + BLOCK8
    for c in coords:
        out += struct.pack("<Q", c) if isinstance(c, int) else struct.pack("<d", c)
    return out + BLOCK16


NAN = 0x7FF8000000000000
NAN_PAYLOAD = 0x7FF8000000000123
NEG_NAN = 0xFFF8000000000000
INF = float("inf")

records = [
    record([b"Dynamic POI", b"Dom", b"Kathedrale", b"4", b"Domkloster", b"K\xF6ln", b"", b"50667", b""],
           [6.95803, 50.94133, 6.95803, 50.94133]),
    record([b"Trava", b'Caf\xE9 "Zur Post", & <Bar>', b"a,b;c 'x' ]]> \\ / %20", b"1a", b"Stra\xDFe",
            b"M\xFCnchen", b"\x80 \x81\x8D\x8F\x90\x9D \x9F\xFF", b"01067", b"x9"],
           [-180.0, 90.0, NAN, NAN_PAYLOAD]),
    record([b"", b"Tab\there", b"line\r\nend\rand\nmore", b"\x01\x02", b"ctrl\x1Fend", b"del\x7F",
            b"50%\x01", b"  07  ", b"   "],
           [180.0, -90.0, NEG_NAN, -INF]),
    record([b"Dynamic POI", b"  leading and trailing  ", b"", b"", b"", b"", b"", b"", b""],
           [-0.0, 1e-300, INF, -0.0]),
    record([b"H", b"x" * 5000, b"100%", b"", b"\"quoted\"", b"", b"", b"", b""],
           [0.30000000000000004, -12.345678901234567, 5e-324, 1e300]),
]
# A foreign record with truly empty strings and an empty header.
records.append(record([b"", b"Leer", b"", b"", b"", b"", b"", b"", b""], [1.5, 2.5, 1.5, 2.5], encode=raw_text))

with open("awkward.dat", "wb") as f:
    f.write(b"".join(records))

# Mercator metres, valid on the sphere, with awkward texts.
mercator = [
    record([b"Dynamic POI", b"Dom", b"K\xF6ln & <co>", b"4", b"Domkloster", b"K\xF6ln", b"", b"50667", b""],
           [774538.0, 6610924.0, 774538.0, 6610924.0]),
    record([b"T", b"ctrl\x01", b"\x81\x8D", b"", b"", b"", b"", b"", b""],
           [1112007.4651348293, 6446354.812773209, NAN, -0.0]),
    record([b"Dynamic POI", b"Null", b"", b"", b"", b"", b"", b"", b""], [0.0, -0.0, 0.0, -0.0]),
]
with open("awkward-mercator.dat", "wb") as f:
    f.write(b"".join(mercator))
