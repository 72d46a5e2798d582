"""Reads a zip with Python's zipfile and prints what it finds, one entry a line:
name-hex method size crc data-hex comment-hex host external-attributes.
Exit status 1 when the archive or an entry's CRC is bad. Optional second argument:
the password (latin-1)."""
import sys
import zipfile


def main():
    path = sys.argv[1]
    pwd = sys.argv[2].encode("latin-1") if len(sys.argv) > 2 else None
    try:
        with zipfile.ZipFile(path) as z:
            if pwd:
                z.setpassword(pwd)
            print("archive-comment", z.comment.hex() or "-")
            for i in z.infolist():
                enc = "utf-8" if i.flag_bits & 0x800 else "cp437"
                data = z.read(i)
                print(i.orig_filename.encode(enc).hex(), i.compress_type, i.file_size,
                      "%08x" % i.CRC, data.hex() or "-", i.comment.hex() or "-",
                      i.create_system, i.external_attr)
    except (zipfile.BadZipFile, NotImplementedError, RuntimeError, OSError) as e:
        print("error", e)
        return 1
    return 0


sys.exit(main())
