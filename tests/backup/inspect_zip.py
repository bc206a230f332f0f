#!/usr/bin/env python3
"""Prints what a test needs to know about a ZIP archive, as JSON: whether every entry
passes zipfile's check, the archive comment, whether Zip64 records are present, and per
entry its name, flag bits, method, host system, attributes and time stamp."""
import json
import struct
import sys
import zipfile


def has_zip64_extra(extra: bytes) -> bool:
    at = 0
    while at + 4 <= len(extra):
        header, size = struct.unpack_from("<HH", extra, at)
        if header == 0x0001:
            return True
        at += 4 + size
    return False


def main(path: str) -> None:
    data = open(path, "rb").read()
    end = data.rfind(b"PK\x05\x06")
    zip64_end = end >= 20 and data[end - 20:end - 16] == b"PK\x06\x07"
    with zipfile.ZipFile(path) as archive:
        entries = [
            {
                "name": info.filename,
                "flags": info.flag_bits,
                "method": info.compress_type,
                "system": info.create_system,
                "attr": info.external_attr,
                "time": list(info.date_time),
                "size": info.file_size,
                "zip64": has_zip64_extra(info.extra),
            }
            for info in archive.infolist()
        ]
        result = {
            "bad": archive.testzip(),
            "comment": archive.comment.decode("latin-1"),
            "zip64": zip64_end or any(e["zip64"] for e in entries),
            "entries": entries,
        }
    print(json.dumps(result))


if __name__ == "__main__":
    main(sys.argv[1])
