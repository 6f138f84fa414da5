// The web module's compute per sample in node, beside the native figures:
//   node bench/web/bench.mjs [build/web]
// The same settings as bench/voice_bench.cpp and bench/korvid_bench.cpp:
// selvan~ at 48 kHz with carrier 220, modulator 330, depth 200 and amplitude
// 0.2 (and a fast modulator, 2000 Hz at depth 1000), held; korvid~ playing
// its four notes of 700 to 2000 samples in turn; vectors of 64 and 128
// samples. Best of 5 runs of about half a second each.
import { readFileSync } from "node:fs";
import path from "node:path";

const site = path.resolve(process.argv[2] ?? "build/web");
const { load } = await import(path.join(site, "movra_module.js"));
const movra = await load(readFileSync(path.join(site, "movra.wasm")));
const kSpan = 4096;

function selvanHeld(modulator, depth) {
  const held = [220, 1, 0, 0.2, 1, modulator, 1, 0, 0, depth, 1];
  return { voice: "selvan~", inputs: held.map((v) => new Float32Array(kSpan).fill(v)), reuse: true };
}

function korvidNotes() {
  const notes = [
    [1500, 1000, 220, 1.5, 2, 3],
    [700, 2000, 330, 2, 5, 1],
    [2000, 700, 262, 1, 0, 8],
    [1200, 4410, 196, 3, 7, 4],
  ];
  const inputs = Array.from({ length: 11 }, () => new Float32Array(kSpan));
  for (let i = 0, n = 0; i < kSpan; n = (n + 1) % 4) {
    const [length, duration, pitch, ratio, amp, index] = notes[n];
    for (let j = 0; j < length && i < kSpan; ++j, ++i) {
      const row = [j < 4 ? 1 : 0, duration, 0.5, pitch, 1, 5, 0.5, ratio, amp, index, 0];
      row.forEach((v, k) => (inputs[k][i] = v));
    }
  }
  return { voice: "korvid~", inputs, reuse: false };
}

// ns per sample: compute over consecutive vectors of n samples (from the
// same place each time where the signals are held).
function time({ voice, inputs, reuse }, n) {
  const instance = movra.create(voice, 48000);
  inputs.forEach((v, k) => instance.inputs[k].set(v));
  let best = Infinity;
  for (let run = 0; run < 5; ++run) {
    let samples = 0;
    let offset = 0;
    const start = process.hrtime.bigint();
    let now = start;
    while (now - start < 500000000n) {
      for (let c = 0; c < 256; ++c) {
        if (reuse || offset + n > kSpan) offset = 0;
        instance.compute(offset, n);
        offset += n;
        samples += n;
      }
      now = process.hrtime.bigint();
    }
    best = Math.min(best, Number(now - start) / samples);
  }
  instance.delete();
  return best;
}

const cases = [
  ["selvan~, 220 / 330 / 200 at 48 kHz", selvanHeld(330, 200)],
  ["selvan~, fast modulator 2000 / 1000", selvanHeld(2000, 1000)],
  ["korvid~, four notes in turn", korvidNotes()],
];
console.log("| | vector 64 | vector 128 |");
console.log("|---|---|---|");
for (const [name, signals] of cases) {
  console.log(`| ${name} | ${time(signals, 64).toFixed(2)} ns | ${time(signals, 128).toFixed(2)} ns |`);
}
