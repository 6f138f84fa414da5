#!/usr/bin/env python3
"""Helpers of tests/packaging/run.sh for Pure Data and audio files.

  pd_record.py copy HELP CLASS WAV FRAMES > COPY.pd
      A copy of the help patch HELP with [declare -path movra] and a
      recorder on the last [CLASS] of the top patch: at load it turns DSP
      on, records FRAMES samples with tabwrite~, writes them to WAV (a path
      as Pd sees it) with soundfiler and quits Pd.
  pd_record.py peak WAV
      Prints the peak of a 32-bit float or 16-bit WAV file's samples; exit
      status 1 if any sample is not finite.
"""
import math
import re
import struct
import sys


def records(patch):
    """The patch's records, each without its closing ';'."""
    out, start, i = [], 0, 0
    while i < len(patch):
        if patch[i] == "\\":
            i += 2
            continue
        if patch[i] == ";" and (i + 1 == len(patch) or patch[i + 1] == "\n"):
            out.append(patch[start:i].strip())
            start = i + 2
        i += 1
    return [r for r in out if r]


def number_objects(recs, cls):
    """(number of the last top-level object of class cls, count of top-level
    objects). Subpatches count as one object, at their #X restore."""
    depth, count, last = 0, 0, -1
    for r in recs:
        if r.startswith("#N canvas"):
            depth += 1
            continue
        if depth > 1:
            if r.startswith("#X restore"):
                depth -= 1
                if depth == 1:
                    count += 1
            continue
        if r.startswith(("#N", "#A", "#X connect", "#X declare", "#X coords")):
            continue
        # The class is the last word, before the box's width (", f N").
        if r.startswith("#X obj") and re.sub(r", f \d+$", "", r).split()[-1] == cls:
            last = count
        count += 1
    return last, count


def copy(help_path, cls, wav, frames):
    recs = records(open(help_path).read())
    voice, n = number_objects(recs, cls)
    if voice < 0:
        sys.exit(f"pd_record: no [{cls}] in {help_path}")
    frames = int(frames)
    out = [recs[0], "#X declare -path movra"] + recs[1:]
    # Objects n..n+8, in a column right of the patch.
    added = [
        "#X obj 1200 20 declare -path movra",  # n
        "#X obj 1200 50 loadbang",  # n+1
        "#X obj 1200 80 t b b b",  # n+2
        "#X msg 1200 110 \\; pd dsp 1",  # n+3
        "#X obj 1200 140 tabwrite~ movra_rec",  # n+4
        f"#X obj 1200 170 array define movra_rec {frames}",  # n+5
        # A clock due inside a block fires before that block's DSP tick: the
        # write waits a block more than the recording lasts.
        f"#X obj 1200 200 delay {frames + 64} 1 samp",  # n+6
        f"#X msg 1200 230 write -bytes 4 {wav} movra_rec",  # n+7
        "#X obj 1200 260 soundfiler",  # n+8
        "#X msg 1200 290 \\; pd quit",  # n+9
    ]
    links = [(n + 1, 0, n + 2, 0), (n + 2, 2, n + 3, 0), (n + 2, 1, n + 4, 0),
             (voice, 0, n + 4, 0), (n + 2, 0, n + 6, 0), (n + 6, 0, n + 7, 0),
             (n + 7, 0, n + 8, 0), (n + 8, 0, n + 9, 0)]
    out += added + ["#X connect %d %d %d %d" % l for l in links]
    sys.stdout.write("".join(r + ";\n" for r in out))


def peak(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"pd_record: {path} is not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            code, _, _, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if code == 0xFFFE:
                code = struct.unpack("<H", body[24:26])[0]
            fmt = (code, bits)
        elif tag == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt == (3, 32):
        values = struct.unpack("<%df" % (len(samples) // 4), samples[: len(samples) // 4 * 4])
    elif fmt == (1, 16):
        values = [v / 32768 for v in struct.unpack("<%dh" % (len(samples) // 2), samples)]
    else:
        sys.exit(f"pd_record: {path}: format {fmt} is neither 32-bit float nor 16-bit")
    if not all(math.isfinite(v) for v in values):
        print("not finite")
        sys.exit(1)
    print("%.6f %d" % (max((abs(v) for v in values), default=0.0), len(values)))


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "copy":
        copy(*sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == "peak":
        peak(sys.argv[2])
    else:
        sys.exit(__doc__)
