#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""Writes the fuzzers' seed files: a few score records, a few tiny
pictures, a few tiny tunes and a few catalogues, all made here byte by byte. Run from anywhere; the files land in
fuzz/corpus/<target>/ beside this script."""

import base64
import pathlib
import struct
import zlib

here = pathlib.Path(__file__).resolve().parent


def record(name: bytes, score: int) -> bytes:
    assert len(name) == 10
    return name + struct.pack("<h", score)


records = {
    "abc-120": record(b"ABC       ", 120),
    "never-filled": bytes(12),
    "cut-short": b"ABCDEFG",
    "full-width": record("ホシワタリ".encode("cp932"), 30000),
    "lead-byte-at-end": record(b"ABCDEFGHI\x82", -1),
    "undefined-pair": record(b"\x81\x00ABCDEFGH", 31),
    "all-ff": b"\xff" * 12,
    "duplicate-mapping": record(b"\xed\x40\xfa\x5c\xee\xef\x87\x40AB", -32768),
    "half-width-kana": record("ｱｲｳｴｵｶｷｸｹｺ".encode("cp932"), 500),
    "utf16-name": "名前😀\ud800".encode("utf-16-le", "surrogatepass"),
    "byte-80": record(b"AB\x80CDEFGHI", 300),
    "byte-a0": record(b"\xa0ABCDEFGHI", 300),
    "bytes-fd-fe-ff": record(b"ABCDEFG\xfd\xfe\xff", 300),
    "full-width-cut": record(b"\x83\x7a\x83\x56\x83\x8f\x83\x5e\x83\x20", 300),
    "controls-in-name": record(b"\x01\t\r\n\x1b\x7fABCD", 40),
    "utf16-controls": "A\tB\r\nC\x01\x7f\x85\u2028".encode("utf-16-le"),
    "utf16-name-bom": "\ufeffAB\ufffe".encode("utf-16-le"),
}


def bmp(width, height, bits, pixels, palette=b"", compression=0, header=40):
    if header == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression,
                           len(pixels), 2835, 2835, len(palette) // 4, 0)
    offset = 14 + len(info) + len(palette)
    return (b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
            + info + palette + pixels)


def png(width, height, colour_type, rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data)))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


grey_palette = b"".join(bytes((v, v, v, 0)) for v in (0, 255))
pictures = {
    "bmp24-1x1.bmp": bmp(1, 1, 24, b"\x10\x20\x30\x00"),
    "bmp24-2x2-top-down.bmp": bmp(2, -2, 24, (b"\x00\x00\xff" * 2 + b"\x00\x00") * 2),
    "bmp8-palette.bmp": bmp(4, 2, 8, b"\x00\x01\x00\x01" * 2, grey_palette),
    "bmp1-os2.bmp": bmp(8, 1, 1, b"\xaa\x00\x00\x00", b"\x00\x00\x00\xff\xff\xff", header=12),
    "bmp8-rle.bmp": bmp(4, 2, 8, b"\x04\x01\x00\x00\x04\x00\x00\x01", grey_palette, compression=1),
    "bmp32-2x1.bmp": bmp(2, 1, 32, b"\x01\x02\x03\x04\x05\x06\x07\x08"),
    "bmp24-cut.bmp": bmp(4, 4, 24, bytes(48))[:-20],
    "bmp-huge-claim.bmp": bmp(100000, 100000, 24, bytes(16)),
    "bmp-60000-claim.bmp": bmp(60000, 60000, 24, bytes(1000)),
    "bmp-top-down-wide.bmp": bmp(5701634, -2, 24, bytes(16)),
    "png-rgb-1x1.png": png(1, 1, 2, [b"\xff\x00\x00"]),
    "png-grey-2x2.png": png(2, 2, 0, [b"\x00\xff", b"\xff\x00"]),
    "png-huge-claim.png": png(100000, 100000, 6, [bytes(16)]),
    # Info headers that give their own length as 0, which the image reader
    # takes for the old kind, with 16-bit sizes: what it would decode is not
    # what the 32-bit fields claim.
    "bmp-zero-header-2048x32512.bmp": base64.b64decode("Qk0kAAAAAAAAAAAAJFkAAAAAAAgAgQEAAQAAAAA="),
    "bmp-zero-header-8x20987.bmp": base64.b64decode("Qk0kAACwAAABAE9CAAAAAAAACAAFrgEAAQAA"),
    "bmp-zero-header-32767x1.bmp": base64.b64decode("Qk1GAAAAAAAAAAAAAAAAAAAA/3///wEAGAAAAAIQAABDQ0P/AAD/AAA="),
    "bmp-zero-header-1x32768.bmp":
        base64.b64decode("Qk0/AAAANgAAKAAAAQAAAAAAAQAAgAEAAQAAAAAAAQAAAQAYAAAAACgAAA=="),
    "bmp-zero-header-24bit-2048x32512.bmp":
        b"BM" + struct.pack("<IHHIIhhHH", 0, 0, 0, 26, 0, 2048, -32512, 1, 24) + bytes(8),
    # Run-length pixels that stop early and use colours beyond a palette of
    # two: shown stretched, Qt looked them up past the palette's end.
    "bmp8-rle-short-palette.bmp": bytes.fromhex(
        "424d46000000000000003e000000280000000400000082000000010008000100000000000000"
        "130b0000130b0000020000000000000000000000ffffff00040100005f5f5f5f5f5f5f5f04000001"),
}


def wav(rate, channels, bits, samples, tag=1, data_size=None, extra=b""):
    """A RIFF WAVE file; data_size may claim more (or less) than is there."""
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits) + extra
    size = len(samples) if data_size is None else data_size
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
            + b"data" + struct.pack("<I", size) + samples)
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + body


def square16(frames, channels=1):
    return b"".join(struct.pack("<h", 8000 if (i // channels) % 2 else -8000)
                    for i in range(frames * channels))


tunes = {
    # Rates no sound device plays.
    "mono16-1hz.wav": wav(1, 1, 16, square16(2)),
    "mono16-10hz.wav": wav(10, 1, 16, square16(10)),
    "mono16-25hz.wav": wav(25, 1, 16, square16(25)),
    "mono16-49hz.wav": wav(49, 1, 16, square16(49)),
    "mono16-huge-rate.wav": wav(0x7FFFFFFF, 1, 16, square16(64)),
    "stereo16-8khz.wav": wav(8000, 2, 16, square16(200, 2)),
    "mono8-11khz.wav": wav(11025, 1, 8, bytes((i * 37) % 256 for i in range(300))),
    "float32-stereo.wav": wav(48000, 2, 32, struct.pack("<200f", *((i % 7) / 4 - 0.75 for i in range(200))), tag=3),
    "six-channels.wav": wav(8000, 6, 16, square16(50, 6)),
    "claims-more.wav": wav(22050, 1, 16, square16(20), data_size=1 << 30),
    "no-data.wav": wav(22050, 1, 16, b"", data_size=0),
}

# Catalogues in Qt's format: its magic, then blocks of a tag, a big-endian
# length and the bytes. The seeds crash-* beside them are damaged copies of
# the game's English catalogue that crashed Qt's reader of catalogues in a
# run of --version or --help; they are kept as found, not made here.
QM_MAGIC = bytes((0x3C, 0xB8, 0x64, 0x18, 0xCA, 0xEF, 0x9C, 0x95, 0xCD, 0x21, 0x1C, 0xBF, 0x60, 0xA1, 0xBD, 0xDD))


def qm_block(tag, data, length=None):
    return bytes((tag,)) + struct.pack(">I", len(data) if length is None else length) + data


catalogues = {
    "empty.qm": b"",
    "magic-only.qm": QM_MAGIC,
    "language-en.qm": QM_MAGIC + qm_block(0xA7, b"en"),
    "block-claims-more.qm": QM_MAGIC + qm_block(0x42, b"\x00" * 8, length=1 << 30),
    "hashes-without-messages.qm": QM_MAGIC + qm_block(0x42, struct.pack(">II", 0x1234, 0x10)),
    "messages-cut.qm": QM_MAGIC + qm_block(0x69, b"\x03\x00\x00\x00\x10\x00H"),
}


def write(target, files):
    folder = here / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        (folder / name).write_bytes(data)


write("score_record", records)
write("picture", pictures)
write("tune", tunes)
write("catalogue", catalogues)
