#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into tests/fuzz/corpus/<target>/.

    tests/fuzz/make_seeds.py /path/to/folder/of/real/nc1/files

Seeds are real NC1 files and hand-made ones. The point-line and merge-run seeds follow
the targets' FuzzedDataProvider layout: one-byte choices read from the end of the input
(the first choice is the last byte), texts read from the front.
"""

import pathlib
import random
import sys

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "corpus"


def write(target, name, data):
    folder = OUT / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def tail(*choices):
    """Single-byte choices in the order the target consumes them."""
    return bytes(reversed(choices))


def text_field(data):
    """One text as ConsumeRandomLengthString reads it: backslashes doubled, then an end mark."""
    return data.replace(b"\\", b"\\\\") + b"\\E"


def piece(name, length, profile="HEA200", dim1="150", cuts=("0", "0", "0", "0"), blocks="", qty="1",
          encoding="utf-8"):
    header = ["1001", "D-10", "1", name, "S355", qty, profile, "I", length, dim1, "100",
              "9.5", "6.5", "18", "42.3", "1.1", *cuts]
    lines = ["ST"] + ["  " + v for v in header] + ["", "", "", ""]
    return ("\r\n".join(lines) + "\r\n" + blocks + "EN\r\n").encode(encoding)


def rectangle(length, height, face="v"):
    pts = [(length, height), (0, height), (0, 0), (length, 0), (length, height)]
    out = "AK\r\n"
    for i, (x, y) in enumerate(pts):
        head = f"  {face}  " if i == 0 else "     "
        out += f"{head}{x:.2f}u  {y:.2f}  0.00\r\n"
    return out


HOLES = "BO\r\n  v  100.00s  50.00  22.00  0.00\r\n  o  -0.50  40  18\r\n     250.5  60  18\r\n"
MARKS = "SI\r\n  v  30.00o  30.00  0.00  10r A1\r\nPU\r\n  h  10  5\r\nKO\r\n  u  20  5  0\r\n"
INNER = "IK\r\n  v  50  20  0\r\n  100  20  0\r\n  100  40  0\r\n  50  40  0\r\n  50  20  0\r\n"


def reader_seeds(corpus):
    for path in sorted(corpus.rglob("*")):
        if path.is_file() and path.suffix.lower() in (".nc", ".nc1"):
            write("nc1_reader", path.name, path.read_bytes())
    sample = piece("A1", "500", blocks=HOLES + MARKS + rectangle(500, 150) + INNER).decode()
    hand = {
        "empty": b"",
        "comments_only": b"** one\r\n\r\n** two\r\n",
        "bom_utf8": b"\xef\xbb\xbf" + sample.encode(),
        "bom_utf16le": b"\xff\xfe" + sample.encode("utf-16-le"),
        "bom_utf16be": b"\xfe\xff" + sample.encode("utf-16-be"),
        "utf16_odd_length_lone_surrogate": b"\xff\xfe" + "ST\r\n".encode("utf-16-le") + b"\x00\xd8\x41",
        "cr_only": sample.replace("\r\n", "\r").encode(),
        "mixed_breaks": sample.replace("\r\n", "\n", 10).replace("\r\n", "\r", 5).encode(),
        "no_en": sample.replace("EN\r\n", "").encode(),
        "short_header": b"ST\r\n  1\r\n  2\r\nBO\r\n  v 10 10 18\r\n",
        "length_infinity": piece("A", "Infinity"),
        "length_huge_digits": piece("A", "9" * 400),
        "length_tiny": piece("A", "1e-320"),
        "length_comma": piece("A", "233.70,233.70"),
        "length_empty": piece("A", ""),
        "length_with_nul": piece("A", "\0\0   161.99,161.99"),
        "tag_like_values": piece("EN", "500", profile="BO", dim1="AK"),
        "invalid_utf8": b"ST\r\n" + b"  \xc3\x28\xe2\x82\r\n" * 20 + b"BO\r\n\xf4\x90\x80\x80 1 2\r\n",
        "windows1252": piece("P\u00e91", "500", profile="Corni\u00e8re 50x5", blocks=HOLES, encoding="cp1252"),
        "windows1251": piece("\u04101", "500", profile="\u0423\u0433\u043e\u043b\u043e\u043a 50x5", blocks=HOLES,
                             encoding="cp1251"),
        "every_high_byte": piece("A", "500", blocks=HOLES).replace(b"1001", bytes(range(0x80, 0x100)), 1),
        "wide_spaces": sample.replace("  ", "\u00a0\u2003").encode(),
        "nul_bytes": sample.encode().replace(b" ", b"\x00", 7),
        "after_en": (sample + "BO\r\n  v 1 1 1\r\n").encode(),
        "many_ignored_tags": piece("A", "10", blocks="".join(f"{a}{b}\r\n" for a in "AQZ" for b in "09AZ")),
    }
    for name, data in hand.items():
        write("nc1_reader", name, data if isinstance(data, bytes) else data.encode())


def point_seeds(corpus, rng):
    lines = [
        "  v   150.00s   45.00  22.00   0.00", "  o  1200u    -12.5", "     3.5   40", "100", "v 100",
        "10,5", "+5", ".5", "100.", "1e3", "100st", "100s,5", "v", "vv 100", "v100", "-0", "-0.004  1",
        "1.005  2", "100.125  75.00s", "  V  100  20t  3w", "\t\u00a0v\u2003-12.5\u3000x  y",
        "9" * 400 + "  1", "0." + "0" * 400 + "1  5", "  v  2886.01o   455.93       0.00",
        "  v     152.40o    201.93       0.00       76         B_1", "  h  20r1001", "12abc",
        "  v  0  0  ** not a comment", "\ufeff10 20", "v \u2028 5 6", "v\0 12  5", "12\0  5",
    ]
    for path in sorted(corpus.rglob("*")):
        if path.is_file() and path.suffix.lower() in (".nc", ".nc1") and len(lines) < 40:
            text = path.read_bytes().decode("utf-8", "replace").splitlines()
            candidates = [l.rstrip() for l in text[26:] if len(l.strip()) > 6]
            if candidates:
                lines.append(rng.choice(candidates))
    for i, line in enumerate(lines):
        need_y = i % 2
        face = rng.randrange(6)
        params = tail(need_y, face, *rng.randbytes(4), i % 3 == 0, *rng.randbytes(16))
        write("point_line", f"line{i:02d}", line.encode() + params)


def merge_seed(name, files, kerf=0, stock=0, auto=0, tab=0, width=0, bar_name=0, imp=0):
    """files: list of (bytes or None for 'same as previous', quantity); kind 2 when bytes is b''."""
    choices = [kerf, stock, auto, tab, width, bar_name, imp, len(files) - 1]
    front = b""
    for data, qty in files:
        kind = 1 if data is None else 2 if data == b"" else 0
        choices += [qty, kind]
        if kind == 0:
            front += text_field(data)
    write("merge_run", name, front + tail(*choices))


def merge_seeds(corpus):
    real = {p.name: p.read_bytes() for p in corpus.rglob("*") if p.is_file()}
    a1 = piece("A1", "500", blocks=HOLES + MARKS + rectangle(500, 150) + INNER)
    b2 = piece("B2", "750.5", cuts=("0", "45", "0", "45"),
               blocks="SI\r\n  v  375.00o  30.00  0.00  10r B2\r\nBO\r\n  v  50  50  22  0\r\n" + rectangle(750.5, 150)
               + "SC\r\n  x\r\n")
    s7 = piece("S7", "1500", cuts=("30", "0", "0", "0"), blocks=rectangle(1500, 150))
    p5 = piece("P 5", "400", blocks=rectangle(400, 150, face="o") + HOLES)
    odd = piece("C3", "300", blocks="BO\r\n  v  -1  10  18\r\n  v  310  10  18\r\n  v  150  10  18\r\n")
    bad = piece("Z", "300", blocks="BO\r\n  v  1,5  10  18\r\n")
    w21 = real.get("tests__data__P1.nc", a1)
    # kerf indexes: 0 12.7, 1 0, 3 1, 9 10, 13 NaN; stock: 1 6096, 6 1000; width: 0 5, 1 0.
    merge_seed("worked_example", [(a1, 1), (b2, 1)], kerf=0)
    merge_seed("microjoint_pair", [(a1, 1), (p5, 2)], kerf=9, tab=1, width=0)
    merge_seed("microjoint_three", [(s7, 1), (p5, 1), (a1, 1)], kerf=4, tab=1, width=5)
    merge_seed("microjoint_kerf0", [(a1, 2)], kerf=1, tab=1)
    merge_seed("auto_cuts", [(s7, 2), (p5, 3), (b2, 2), (a1, 1)], kerf=9, stock=1, auto=1)
    merge_seed("auto_small_stock", [(a1, 3), (p5, 2)], kerf=0, stock=6, auto=1, imp=1)
    merge_seed("holes_outside", [(a1, 1), (odd, 1), (b2, 1)], kerf=0, bar_name=2)
    merge_seed("bad_point", [(a1, 1), (bad, 1)], kerf=0)
    merge_seed("profiles_differ", [(a1, 1), (w21, 1)], kerf=13)
    merge_seed("unreadable_only", [(b"", 1), (b"", 2)])
    merge_seed("comment_name", [(a1, 2)], bar_name=8)
    merge_seed("line_break_name", [(a1, 1), (p5, 1)], bar_name=9, stock=1, auto=1)
    merge_seed("long_names", [(p5, 5), (a1, 1)], bar_name=6, stock=6, auto=1)
    # Files of older exporters: Windows-1252 and Windows-1251 bytes, bars written back in them;
    # one whose only stray byte is in a comment, so its bar's bytes read back as UTF-8.
    latin = piece("P\u00e91", "500", profile="Corni\u00e8re", blocks=HOLES, encoding="cp1252")
    latin_utf8 = piece("B\u04122", "400", profile="Corni\u00e8re", blocks=HOLES)
    cyrillic = piece("\u04101", "500", profile="\u0423\u0433\u043e\u043b\u043e\u043a", encoding="cp1251")
    stray = piece("C\u00e93", "300", profile="Corni\u00e8re", blocks=HOLES).replace(b"\r\n  1001", b"\r\n** \xe9\r\n  1001", 1)
    merge_seed("windows1252", [(latin, 2), (latin_utf8, 1)], kerf=0, stock=6, auto=1)
    merge_seed("windows1251", [(cyrillic, 2)], kerf=0)
    merge_seed("bytes_read_back_as_utf8", [(stray, 1)], kerf=0)
    for i, (fname, data) in enumerate(sorted(real.items())):
        if fname.endswith(("LICENSE", ".md", ".tsv")):
            continue
        if i % 3 == 0:
            merge_seed(f"real_{fname}", [(data, 2), (None, 1)], kerf=i % 16, stock=i % 10, auto=i % 2,
                       tab=(i // 2) % 2, bar_name=i % 10)


def main():
    corpus = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else HERE / "../data/corpus").resolve()
    rng = random.Random(20260101)
    reader_seeds(corpus)
    point_seeds(corpus, rng)
    merge_seeds(corpus)


if __name__ == "__main__":
    main()
