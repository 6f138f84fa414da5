// The web module against the native movra on inputs the golden table does
// not hold: random settings of both voices and special values (zeros of
// both signs, the float limits, infinities, NaN), each rendered natively by
// `movra render` from float files and in the module in every pattern of
// calls a worklet makes, bit for bit. And the subnormal corner: natively the
// perform routine reads subnormal inputs and writes subnormal results as
// zeros (flush-to-zero, denormals-are-zero), which WebAssembly cannot; there
// the module's output differs from native in the counts docs/web.md gives,
// the same in every pattern of calls.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, test } from "node:test";

import { difference, generator, loadMovra, renderInstance, renderNative, splitQuanta, writeWav } from "./support.mjs";

const movra = await loadMovra();
const dir = mkdtempSync(path.join(os.tmpdir(), "movra-web-native-"));
after(() => rmSync(dir, { recursive: true, force: true }));

const FLT_MIN = 1.1754943508222875e-38;
const FLT_MAX = 3.4028234663852886e38;
const normals = [
  0, -0, 1, -1, 0.5, 440, FLT_MIN, -FLT_MIN, FLT_MAX, -FLT_MAX, Infinity, -Infinity, NaN, 1e30,
  -1e30, 1e-20, 16777216, 0.99999994,
];
const subnormals = [FLT_MIN / 2, -FLT_MIN / 2, 1.401298464324817e-45, 1e-40];
const specials = [...normals, ...subnormals];

// Piecewise signals: runs of random length, each held or ramped between
// values that `pick` gives.
function pieces(random, length, pick) {
  const s = new Float32Array(length);
  for (let i = 0; i < length; ) {
    const n = 1 + (random() % 700);
    const a = pick();
    const b = random() % 2 ? a : pick();
    for (let j = 0; j < n && i + j < length; ++j) s[i + j] = a + ((b - a) * j) / n;
    i += n;
  }
  return s;
}

function uniform(random, lo, hi) {
  return () => lo + ((hi - lo) * random()) / 4294967296;
}

const selvanRanges = [
  [-3000, 20000], [-2, 4], [-500, 500], [-1, 1], [-2, 2], [-5000, 20000], [-2, 4], [-300, 300],
  [-300, 300], [0, 10000], [-2, 2],
];

// Inputs of each set: one Float32Array per inlet. The corner's sets name
// the count of samples that differ from native.
const sets = {
  "selvan~ random settings": (random, n) =>
    selvanRanges.map(([lo, hi]) => pieces(random, n, uniform(random, lo, hi))),
  "korvid~ random settings": (random, n) => {
    const pulse = () => [0, 0, 0, 0, 1, 0.7, 1.9, -0.5][random() % 8];
    const selector = () => [0, 1, 2, 3, 4, 5, 6, 7, 8, 2.5, -1, 9, -0][random() % 13];
    const ranges = [null, [1, 20000], [-1, 1], [-2000, 8000], [-2, 4], [-5, 20], [-5, 20], [0, 16]];
    return Array.from({ length: 11 }, (_, k) => {
      if (k === 0) return pieces(random, n, pulse).map((v) => (random() % 50 ? 0 : v));
      if (k === 8 || k === 9) return pieces(random, n, selector).map((v, i, a) => a[i - (i % 97)]);
      if (k === 10) return pieces(random, n, uniform(random, -1, 1));
      return pieces(random, n, uniform(random, ...ranges[k]));
    });
  },
  "selvan~ special values": (random, n) =>
    Array.from({ length: 11 }, () => pieces(random, n, () => normals[random() % normals.length])),
  "korvid~ special values": (random, n) =>
    Array.from({ length: 11 }, () => pieces(random, n, () => specials[random() % specials.length])),
  "selvan~ special values with subnormals": (random, n) =>
    Array.from({ length: 11 }, () => pieces(random, n, () => specials[random() % specials.length])),
  // An amplitude far below the smallest normal float once multiplied: its
  // products with the carrier are subnormal.
  "selvan~ amplitude 1e-36": (random, n) => {
    const inputs = selvanRanges.map(([lo, hi]) => pieces(random, n, uniform(random, lo, hi)));
    inputs[3].fill(1e-36);
    inputs[4].fill(1);
    return inputs;
  },
  // A subnormal carrier frequency, a large amplitude.
  "selvan~ subnormal carrier": (random, n) => {
    const inputs = selvanRanges.map(() => new Float32Array(n));
    inputs[0].fill(1e-40);
    inputs[1].fill(1);
    inputs[3].fill(1e30);
    inputs[4].fill(1);
    return inputs;
  },
  "korvid~ subnormal inputs": (random, n) =>
    Array.from({ length: 11 }, (_, k) =>
      pieces(random, n, () =>
        k === 1 ? 100 + (random() % 3000) : [1e-40, -1e-41, FLT_MIN / 4, 0.5, 3, 1e-39 * 9][random() % 6],
      ),
    ),
};

const patterns = {
  "quanta of 128": () => () => 128,
  "quanta split at event frames": () => splitQuanta(12345),
  "one sample per call": () => () => 1,
};

const corner = {
  "selvan~ special values with subnormals": 1,
  "selvan~ amplitude 1e-36": 37,
  "selvan~ subnormal carrier": 6000,
  "korvid~ subnormal inputs": 3550,
};

const rate = 48000;
const length = 6000;
// Each set's seed comes from its name, so that sets can be added.
const seedOf = (name) => [...name].reduce((h, c) => (Math.imul(h, 31) + c.charCodeAt(0)) >>> 0, 7919);
for (const [name, make] of Object.entries(sets)) {
  const voice = name.split(" ")[0];
  const inputs = make(generator(seedOf(name)), length);
  test(name, () => {
    const stem = name.replace(/[^a-z0-9]+/gi, "_");
    const args = [voice, "--rate", String(rate), "--samples", String(length)];
    inputs.forEach((samples, k) => {
      const file = path.join(dir, `${stem}_${k}.wav`);
      writeWav(file, samples, rate);
      args.push("--in", `${k}=@${file}`);
    });
    const native = renderNative(dir, stem, args);
    const expected = corner[name] ?? 0;
    let first;
    for (const [pattern, calls] of Object.entries(patterns)) {
      const instance = movra.create(voice, rate);
      const web = renderInstance(
        instance, length, (k, start, n, into) => into.set(inputs[k].subarray(start, start + n)), calls);
      instance.delete();
      const d = difference(web, native);
      assert.equal(d.count, expected, `${pattern}: ${d.count} of ${length} samples differ from native, the first at ${d.first}`);
      first ??= web;
      assert.equal(difference(web, first).count, 0, `${pattern}: not the samples of the first pattern`);
    }
  });
}
