#!/usr/bin/env python3
"""Writes the committed seed corpora of the fuzz targets (tests/fuzz/corpus/).

The voice seeds follow the byte layout that voice_harness.h decodes:
flags, rate choice, rate, call count, call lengths, then a mode and a
parameter per input, then the pool that per-sample inputs read from.
Run it from anywhere; it rewrites the seed folders in full.
"""
import os
import random
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
RATES = [1, 8000, 22050, 44100, 48000, 96000, 192000, 768000, 0, -44100, 2**31 - 1, -(2**31), 2, 3]
INTERESTING = {"nan": 24, "inf": 22, "-inf": 23, "min_normal": 17, "subnormal": 18, "max": 20}

CONST, RAW, SMALL, EDGE = 0, 1, 2, 3


def f32(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def voice(rate, calls, inputs, flags=0, pool=b""):
    """inputs: 11 (mode, param) pairs; a float param is taken as constant bits."""
    out = bytearray([flags, 1])  # rate from the table
    out += struct.pack("<I", RATES.index(rate))
    out.append(len(calls) - 1)
    for n in calls:
        out += struct.pack("<H", 0xFFFF if n < 0 else n)
    for mode, param in inputs:
        if isinstance(param, float):
            param = f32(param)
        out.append(mode)
        out += struct.pack("<I", param)
    return bytes(out) + pool


def const(*values):
    return [(CONST, float(v)) for v in values]


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())


def main():
    rng = random.Random(8)
    noise = bytes(rng.getrandbits(8) for _ in range(2048))

    write("selvan_compute_fuzz", {
        "fm_tone": voice(44100, [64, 64, 64, 64],
                         const(440, 1, 0, 0.5, 1, 220, 1, 0, 0, 100, 1)),
        "quarter_steps": voice(44100, [4, 1, 0, 3], const(11025, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0)),
        "negative_frequency": voice(44100, [16], const(-11025, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0)),
        "rate_zero": voice(0, [64], const(440, 1, 0, 1, 1, 220, 1, 0, 0, 100, 1)),
        "rate_one_huge": voice(1, [33, -1, 31], const(1e8, 1e8, 1e8, 1e8, 1, 1e8, 1, 0, 0, 1e8, 1)),
        "noise_in_place": voice(48000, [1000, 1000, 96, 2000], [(RAW, 0)] * 11,
                                flags=2 | (3 << 2), pool=noise),
        "small_numbers": voice(22050, [2027], [(SMALL, 0x45 + k) for k in range(11)], pool=noise),
        "nan_then_clean": voice(44100, [8, 8], [(SMALL, 0x53)] * 3 + [(EDGE, INTERESTING["nan"])]
                                + const(1, 1, 100, 1, 0, 50, 1), pool=noise),
        "denormals_flushed": voice(96000, [512], [(EDGE, INTERESTING["min_normal"])] * 5
                                   + [(EDGE, INTERESTING["subnormal"])] * 6, flags=1),
        "infinities": voice(768000, [7, 9, 11], [(EDGE, INTERESTING["inf"]),
                                                 (EDGE, INTERESTING["-inf"])] * 5
                            + [(EDGE, INTERESTING["max"])], flags=1),
        "full_length": voice(192000, [4096], const(1000, 1, 5, 1, 0.25, 3, 1, 2, 0, 500, 1)),
    })

    # korvid inputs: reset, duration, amplitude, carrier (in3 x in4), index
    # at 1 and at 0, ratio, amplitude envelope, index envelope, unused.
    write("korvid_compute_fuzz", {
        "note": voice(44100, [64] * 8, const(0, 300, 0.8, 440, 1, 5, 1, 2, 3, 5, 0)),
        "quarter_steps": voice(44100, [4, 4, 0, 8], const(0, 4, 1, 11025, 1, 0, 0, 0, 3, 0, 0)),
        "held_in_reset": voice(48000, [100, -1, 100], const(1, 100, 1, 220, 2, 3, 0, 1.5, 0, 8, 0)),
        "resets_and_selectors": voice(22050, [500, 523],
                                      [(SMALL, 0x00), (SMALL, 0x5E), (CONST, f32(1.0)),
                                       (CONST, f32(330.0)), (CONST, f32(1.0)), (SMALL, 0x4A),
                                       (SMALL, 0x01), (SMALL, 0x03), (SMALL, 0x07), (SMALL, 0x08),
                                       (RAW, 0)], pool=noise),
        "duration_zero": voice(44100, [64], const(0, 0, 1, 440, 1, 2, 0, 1, 1, 2, 0)),
        "duration_nan": voice(44100, [64, 64], [(CONST, 0.0), (EDGE, INTERESTING["nan"])]
                              + const(1, 440, 1, 2, 0, 1, 1, 2, 0)),
        "duration_negative": voice(8000, [300], const(0, -50, 1, 440, 1, 2, 0, 1, 4, 6, 0)),
        "reset_out_of_range": voice(44100, [64], const(-7, 64, 1, 440, 1, 2, 0, 1, 0, 0, 0)),
        "rate_zero": voice(0, [128], const(0, 100, 1, 440, 1, 2, 0, 1, 2, 2, 0)),
        "noise_in_place": voice(96000, [1024, 1024, 2048], [(RAW, 0)] * 11,
                                flags=2 | (1 << 2), pool=noise),
        "long_duration": voice(1, [4096], const(0, 3e7, 1, 0.1, 1, 1, 0, 1, 0, 0, 0), flags=1),
    })

    def registry_ops(*ops):
        return b"".join(ops)

    def label(text):
        raw = text.encode()
        return bytes([1, len(raw)]) + raw  # a fresh label

    def slider(op, text, zone, init, lo, hi, step):
        return bytes([op]) + label(text) + bytes([zone]) + struct.pack("<ffff", init, lo, hi, step)

    def button(op, text, zone):
        return bytes([op]) + label(text) + bytes([zone])

    def setv(text, value):
        return bytes([7]) + label(text) + bytes([0]) + struct.pack("<d", value)

    def listing(capacity):
        return bytes([9]) + label("") + bytes([0, capacity])

    write("registry_fuzz", {
        "gain_and_mute": registry_ops(slider(3, "gain", 0, 0.5, 0, 1, 0.01), button(0, "mute", 1),
                                      setv("gain", 0.25), setv("mute", 7), listing(64)),
        "order": registry_ops(button(0, "b", 0), button(1, "a", 1), button(2, "B", 2),
                              button(0, "ab", 3), listing(64)),
        "replace": registry_ops(slider(4, "x", 0, 0, 0, 10, 1), slider(5, "x", 1, 0, 2, 3, 1),
                                setv("x", 12), listing(20)),
        "reversed_bounds": registry_ops(slider(3, "r", 2, 5, 10, 0, 1), setv("r", 5),
                                        setv("r", 20), setv("r", float("nan"))),
        "long_label": registry_ops(slider(3, "%s%n" * 20, 0, 3.4e38, -3.4e38, 3.4e38, 0),
                                   listing(64), listing(1)),
        "displays": registry_ops(bytes([6]) + label("shown") + bytes([0]), button(0, "shown", 1),
                                 setv("shown", -0.0), bytes([11]) + label("") + bytes([0])),
    })

    # message_fuzz: op 0 sends to a label (even pick byte: label index * 2)
    # or to any text (odd pick byte); op 2 asks for assistance.
    def message(control, atoms):
        out = bytes([0, control * 2, len(atoms)])
        for kind, value in atoms:
            if kind == "float":
                out += bytes([2]) + struct.pack("<f", value) + bytes(4)
            elif kind == "symbol":
                out += bytes([3, 0])
            else:
                out += bytes([1]) + struct.pack("<q", value)
        return out

    def to_text(text):
        raw = text.encode()
        return bytes([0, 1, len(raw)]) + raw + bytes([0])

    def assist(kind, index):
        return bytes([2, 1, kind - 1, 0, index & 0xFF])

    # Control indices as in message_processor/controls.h.
    mute, gain, rev, nanlow, longest = 0, 3, 7, 8, 9
    write("message_fuzz", {
        "set_gain": message(gain, [("float", 0.25)]),
        "two_floats": message(gain, [("float", 0.25), ("float", 0.75)]),
        "integer_first": message(gain, [("long", 1)]),
        "symbol_first": message(gain, [("symbol", 0)]),
        "no_argument": message(gain, []),
        "clamps": message(mute, [("float", 7.0)]) + message(rev, [("float", 5.0)])
        + message(nanlow, [("float", -100.0)]) + message(longest, [("float", float("inf"))]),
        "unbound": to_text("dsp") + to_text("assist") + to_text("Gain ") + to_text("gai"),
        "assist_inlets": assist(1, 0) + assist(1, 10) + assist(1, 11) + assist(2, 0) + assist(2, 3)
        + assist(1, -1),
    })

    write("source_parser_fuzz", {
        "number": "440",
        "negative": "-1.5e3",
        "breakpoints": "0:0,0.5:1,0.5:-1,2:0.25",
        "file": "@demo/in.wav",
        "assignment": "3=0:100,1:200",
        "assignment_file": "10=@x.wav",
        "too_big": "1e39",
        "out_of_order": "1:0,0.5:1",
        "empty_item": "0:1,,2:3",
        "blanks": "  +2  ",
        "hex_like": "0x10",
    })


if __name__ == "__main__":
    main()
