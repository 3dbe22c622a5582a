"""Reads an .xls file back the way an outside program would and prints what it holds.

Usage: read_xls.py FILE [--extract FOLDER]

With --extract it only checks the compound file and writes each stream to
FOLDER/NAME.bin, for files that hold no workbook.

Checks the compound file container and the BIFF records on its own, without
the writer's code, then reads the cells with xlrd. Prints one line per fact:
  problem TEXT                       something a reader could trip on
  sheet NAME ROWS COLUMNS
  width COLUMN WIDTH                 COLINFO width in 1/256 of a character
  cell ROW COLUMN text "JSON TEXT"   rows and columns from 0
  cell ROW COLUMN number VALUE
  sst TOTAL UNIQUE RECORDS           the string table and its CONTINUE count
  stream SIZE                        the Workbook stream's size
"""
import io
import json
import struct
import sys

import xlrd

FREE, END, FATSECT = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD
NOSTREAM = 0xFFFFFFFF
problems = []


def problem(text):
    problems.append(text)


def cfb_key(name):
    return (len(name), name.upper())


def read_compound_file(data):
    if data[:8] != b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1":
        problem("no compound file signature")
        return {}
    minor, major, order, sshift, mshift = struct.unpack_from("<5H", data, 24)
    if (major, order, sshift, mshift) != (3, 0xFFFE, 9, 6):
        problem("header fields %r" % ((major, order, sshift, mshift),))
    ndir, nfat, dirstart, _, cutoff, minifat, nminifat, difat, ndifat = struct.unpack_from("<9I", data, 40)
    if ndir != 0 or cutoff != 4096 or ndifat != 0 or difat != END:
        problem("header counts")
    if (len(data) - 512) % 512:
        problem("file size %d is not whole sectors" % len(data))
    nsectors = (len(data) - 512) // 512
    header_fat = struct.unpack_from("<109I", data, 76)
    fat_sectors = [s for s in header_fat[:nfat]]
    if any(s != FREE for s in header_fat[nfat:]):
        problem("unused header FAT slots are not free")

    def sector(n):
        if n >= nsectors:
            problem("sector %d past the end" % n)
            return b"\0" * 512
        return data[512 + n * 512: 1024 + n * 512]

    fat = []
    for s in fat_sectors:
        fat.extend(struct.unpack("<128I", sector(s)))
    for s in fat_sectors:
        if fat[s] != FATSECT:
            problem("FAT sector %d not marked" % s)
    used = set(fat_sectors)

    def chain(start):
        out = []
        while start != END:
            if start >= len(fat) or start in used or fat[start] in (FREE, FATSECT):
                problem("broken chain at %d" % start)
                break
            used.add(start)
            out.append(start)
            start = fat[start]
        return out

    directory = b"".join(sector(s) for s in chain(dirstart))
    entries = []
    for i in range(len(directory) // 128):
        e = directory[i * 128:(i + 1) * 128]
        nlen = struct.unpack_from("<H", e, 64)[0]
        name = e[:max(nlen - 2, 0)].decode("utf-16-le")
        kind, color = e[66], e[67]
        left, right, child = struct.unpack_from("<3I", e, 68)
        start, size = struct.unpack_from("<IQ", e, 116)
        entries.append(dict(name=name, kind=kind, color=color, left=left, right=right, child=child,
                            start=start, size=size))
    if not entries or entries[0]["kind"] != 5 or entries[0]["name"] != "Root Entry":
        problem("no root entry")
        return {}
    if minifat != END or nminifat != 0 or entries[0]["size"] != 0:
        problem("unexpected mini stream")

    # The root's children: an ordered red-black tree.
    def walk(node, low, high):
        if node == NOSTREAM:
            return 1
        e = entries[node]
        if low is not None and not cfb_key(low) < cfb_key(e["name"]):
            problem("sibling order at %s" % e["name"])
        if high is not None and not cfb_key(e["name"]) < cfb_key(high):
            problem("sibling order at %s" % e["name"])
        for side in ("left", "right"):
            if e["color"] == 0 and e[side] != NOSTREAM and entries[e[side]]["color"] == 0:
                problem("red child of red %s" % e["name"])
        lb = walk(e["left"], low, e["name"])
        rb = walk(e["right"], e["name"], high)
        if lb != rb:
            problem("black height differs under %s" % e["name"])
        return lb + (1 if e["color"] == 1 else 0)

    root_child = entries[0]["child"]
    if root_child != NOSTREAM and entries[root_child]["color"] != 1:
        problem("tree root is red")
    walk(root_child, None, None)

    streams = {}
    for e in entries[1:]:
        if e["kind"] == 0:
            continue
        if e["kind"] != 2:
            problem("entry %s of kind %d" % (e["name"], e["kind"]))
            continue
        if e["size"] < 4096:
            problem("stream %s belongs in the mini stream" % e["name"])
        sectors = chain(e["start"]) if e["size"] else []
        if len(sectors) != (e["size"] + 511) // 512:
            problem("stream %s has %d sectors for %d bytes" % (e["name"], len(sectors), e["size"]))
        streams[e["name"]] = b"".join(sector(s) for s in sectors)[:e["size"]]
    for n, next_sector in enumerate(fat[:nsectors]):
        if next_sector != FREE and n not in used:
            problem("sector %d allocated but unreachable" % n)
    return streams


def records(stream, at):
    while at + 4 <= len(stream):
        kind, size = struct.unpack_from("<HH", stream, at)
        if size > 8224:
            problem("record %04X of %d bytes" % (kind, size))
        yield at, kind, stream[at + 4: at + 4 + size]
        at += 4 + size
        if kind == 0x000A:
            return


def check_globals(stream):
    """Decodes the string table by the rules of CONTINUE and checks EXTSST and BOUNDSHEET against it."""
    recs = list(records(stream, 0))
    if not recs or recs[0][1] != 0x0809 or recs[-1][1] != 0x000A:
        problem("globals not framed by BOF and EOF")
    kinds = [k for _, k, _ in recs]
    if 0x0042 not in kinds or struct.unpack("<H", recs[kinds.index(0x0042)][2])[0] != 1200:
        problem("no CODEPAGE 1200")
    if kinds.count(0x0031) < 5 or kinds.count(0x00E0) < 16 or 0x003D not in kinds or 0x0293 not in kinds:
        problem("globals lack fonts, XFs, WINDOW1 or STYLE")
    for at, kind, body in recs:
        if kind == 0x0085:
            offset = struct.unpack_from("<I", body)[0]
            if stream[offset:offset + 2] != b"\x09\x08" or struct.unpack_from("<H", stream, offset + 6)[0] != 0x10:
                problem("BOUNDSHEET offset %d is no worksheet BOF" % offset)
    if 0x00FC not in kinds:
        return
    i = kinds.index(0x00FC)
    parts = [recs[i]]
    while i + 1 < len(recs) and recs[i + 1][1] == 0x003C:
        i += 1
        parts.append(recs[i])
    total, unique = struct.unpack_from("<II", parts[0][2])
    print("sst %d %d %d" % (total, unique, len(parts)))
    strings, starts = [], {}
    part, pos = 0, 8

    def body():
        return parts[part][2]

    for n in range(unique):
        if pos + 3 > len(body()):
            if pos != len(body()):
                problem("string header split at string %d" % n)
            part, pos = part + 1, 0
        starts[parts[part][0] + 4 + pos] = (n, 4 + pos)
        cch, flags = struct.unpack_from("<HB", body(), pos)
        pos += 3
        if flags & ~1:
            problem("string %d has rich text or phonetic flags" % n)
        chars = b""
        left = cch
        while True:
            width = 2 if flags & 1 else 1
            take = min(left, (len(body()) - pos) // width)
            chunk = body()[pos:pos + take * width]
            chars += chunk if width == 2 else chunk.decode("latin-1").encode("utf-16-le")
            pos += take * width
            left -= take
            if left == 0:
                break
            part, pos = part + 1, 0
            if part >= len(parts):
                problem("string %d runs past the table" % n)
                return
            flags = body()[0]
            pos = 1
        strings.append(chars.decode("utf-16-le"))
    if part != len(parts) - 1 or pos != len(body()):
        problem("bytes left after the last string")
    ext = [r for r in recs if r[1] == 0x00FF]
    if ext:
        ext_body = ext[0][2]
        dsst = struct.unpack_from("<H", ext_body)[0]
        buckets = (len(ext_body) - 2) // 8
        if dsst < 8 or buckets != (unique + dsst - 1) // dsst or buckets > 128:
            problem("EXTSST has %d buckets of %d for %d strings" % (buckets, dsst, unique))
        for b in range(buckets):
            ib, cb = struct.unpack_from("<IH", ext_body, 2 + 8 * b)
            if starts.get(ib) != (b * dsst, cb):
                problem("EXTSST bucket %d points at %d+%d" % (b, ib, cb))
    return strings


def main():
    data = open(sys.argv[1], "rb").read()
    streams = read_compound_file(data)
    if len(sys.argv) > 3 and sys.argv[2] == "--extract":
        for name, content in streams.items():
            with open("%s/%s.bin" % (sys.argv[3], name), "wb") as out:
                out.write(content)
            print("entry %s %d" % (name, len(content)))
        for text in problems:
            print("problem " + text.replace("\n", " "))
        return
    stream = streams.get("Workbook")
    if stream is None:
        problem("no Workbook stream")
    else:
        print("stream %d" % len(stream))
        check_globals(stream)
    log = io.StringIO()
    book = xlrd.open_workbook(file_contents=data, formatting_info=True, logfile=log, verbosity=0,
                                ragged_rows=True)
    if log.getvalue().strip():
        problem("xlrd: " + " | ".join(log.getvalue().split("\n")))
    for sheet in book.sheets():
        print("sheet %s %d %d" % (sheet.name, sheet.nrows, sheet.ncols))
        for column in sorted(sheet.colinfo_map):
            print("width %d %d" % (column, sheet.colinfo_map[column].width))
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    print("cell %d %d text %s" % (r, c, json.dumps(cell.value, ensure_ascii=False)))
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    value = int(cell.value) if cell.value == int(cell.value) else cell.value
                    print("cell %d %d number %s" % (r, c, value))
                elif cell.ctype != xlrd.XL_CELL_EMPTY:
                    print("cell %d %d other %r" % (r, c, cell.value))
    for text in problems:
        print("problem " + text.replace("\n", " "))


if __name__ == "__main__":
    sys.stdout = io.TextIOWrapper(sys.stdout.buffer, encoding="utf-8", newline="\n")
    main()
