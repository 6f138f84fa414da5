#!/usr/bin/env python3
"""Makes a deken package of the Pd externals in a folder, as `deken package`
does (dekformat 1): the archive NAME[vVERSION](OS-CPU-FLOATSIZE).dek, a ZIP
file holding the folder NAME/ with the externals, their help patches and a
README; NAME...dek.sha256, the archive's SHA-256 in hex; and the objects
file NAME...dek.txt, one line "object<TAB>description" per help patch, the
description from the patch's "DESCRIPTION" comment.

    deken_package.py --version V --cpu CPU [--os Linux|Windows] --readme FILE
                     --output DIR FOLDER

Every external must be an ELF file (Linux, *.pd_linux) or a PE file (Windows,
*.dll) for CPU that uses Pd's 32-bit float API (class_new), which is what
deken reads the architecture from.
"""
import argparse
import hashlib
import os
import re
import struct
import sys
import time
import zipfile

# ELF e_machine numbers and deken's names of the processors.
CPUS = {3: "i386", 62: "amd64", 183: "arm64"}
# The same for PE's machine field.
PE_CPUS = {0x14C: "i386", 0x8664: "amd64", 0xAA64: "arm64"}
# Each system's extension of Pd externals.
EXTENSIONS = {"Linux": ".pd_linux", "Windows": ".dll"}
NAME = "movra"


def fail(message):
    sys.exit("deken_package: " + message)


def elf_cpu(path):
    with open(path, "rb") as f:
        head = f.read(20)
    if head[:4] != b"\x7fELF":
        fail(f"{path} is not an ELF file")
    endian = "<" if head[5] == 1 else ">"
    (machine,) = struct.unpack(endian + "H", head[18:20])
    return CPUS.get(machine, f"machine {machine}")


def pe_cpu(path):
    with open(path, "rb") as f:
        data = f.read(4096)
    if data[:2] != b"MZ":
        fail(f"{path} is not a PE file")
    (at,) = struct.unpack("<I", data[0x3C:0x40])
    if data[at : at + 4] != b"PE\0\0":
        fail(f"{path} is not a PE file")
    (machine,) = struct.unpack("<H", data[at + 4 : at + 6])
    return PE_CPUS.get(machine, f"machine {machine:#x}")


def float_size(path):
    data = open(path, "rb").read()
    # An ELF string table puts a 0 before a name; a PE import's name follows
    # its 2-byte hint.
    if re.search(rb"(?<![A-Za-z0-9_])class_new64\0", data):
        return 64
    if re.search(rb"(?<![A-Za-z0-9_])class_new\0", data):
        return 32
    fail(f"{path} calls neither class_new nor class_new64: not a Pd external")


def description(help_patch):
    """The text of the patch's DESCRIPTION comment, read as deken reads it."""
    pattern = re.compile(r"^#X text -?[0-9]+ -?[0-9]+ DESCRIPTION (.*)")
    text = open(help_patch, errors="ignore").read()
    for record in text.split(";\n"):
        line = re.sub(r"([^\\]), f [0-9]+$", r"\1", " ".join(record.splitlines()))
        m = pattern.match(line)
        if m and m.group(1):
            return m.group(1).replace("\t", " ").replace("\n", " ")
    return "DEKEN GENERATED"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--version", required=True)
    p.add_argument("--cpu", required=True, choices=sorted(CPUS.values()))
    p.add_argument("--os", default="Linux", choices=sorted(EXTENSIONS))
    p.add_argument("--readme", required=True)
    p.add_argument("--output", required=True)
    p.add_argument("folder")
    a = p.parse_args()

    suffix = EXTENSIONS[a.os]
    externals = sorted(f for f in os.listdir(a.folder) if f.endswith(suffix))
    if not externals:
        fail(f"no externals (*{suffix}) in {a.folder}")
    files = []
    for ext in externals:
        path = os.path.join(a.folder, ext)
        cpu = pe_cpu(path) if a.os == "Windows" else elf_cpu(path)
        size = float_size(path)
        if (cpu, size) != (a.cpu, 32):
            fail(f"{path} is for {cpu} with {size}-bit floats, not {a.cpu} with 32")
        help_patch = ext[: -len(suffix)] + "-help.pd"
        if not os.path.exists(os.path.join(a.folder, help_patch)):
            fail(f"{ext} has no help patch {help_patch} beside it")
        files += [ext, help_patch]

    base = f"{NAME}[v{a.version}]({a.os}-{a.cpu}-32).dek"
    os.makedirs(a.output, exist_ok=True)
    dek = os.path.join(a.output, base)
    # Every entry dated from SOURCE_DATE_EPOCH, so one tree gives one archive.
    stamp = time.gmtime(max(int(os.environ.get("SOURCE_DATE_EPOCH", time.time())), 315532800))
    entries = [(os.path.join(a.folder, f), f) for f in sorted(files)]
    entries.append((a.readme, "README.txt"))
    with zipfile.ZipFile(dek, "w", compression=zipfile.ZIP_DEFLATED) as z:
        info = zipfile.ZipInfo(NAME + "/", stamp[:6])
        info.external_attr = (0o40755 << 16) | 0x10
        z.writestr(info, b"")
        for src, name in entries:
            info = zipfile.ZipInfo(f"{NAME}/{name}", stamp[:6])
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = (0o100755 if name.endswith(suffix) else 0o100644) << 16
            z.writestr(info, open(src, "rb").read())
    digest = hashlib.sha256(open(dek, "rb").read()).hexdigest()
    with open(dek + ".sha256", "w") as f:
        f.write(digest)
    with open(dek + ".txt", "w") as f:
        for ext in externals:
            obj = ext[: -len(suffix)]
            f.write(f"{obj}\t{description(os.path.join(a.folder, obj + '-help.pd'))}\n")
    print(dek)


if __name__ == "__main__":
    main()
