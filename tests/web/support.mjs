// What the web tests share: the built site's module, the golden cases'
// module, float WAV files and the native movra command.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

// A variable the test's CTest entry sets; the test fails without it.
export function setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (run the web tests through ctest --preset web)`);
  return value;
}

export const site = () => path.resolve(setting("MOVRA_WEB_SITE"));

// The site's movra module, instantiated in node by the site's own loader.
export async function loadMovra() {
  const { load } = await import(path.join(site(), "movra_module.js"));
  return load(readFileSync(path.join(site(), "movra.wasm")));
}

export async function loadSources() {
  return import(path.join(site(), "sources.js"));
}

// The golden cases' module: each case's settings and inlet samples.
export async function loadGoldenCases() {
  const bytes = readFileSync(setting("MOVRA_GOLDEN_CASES"));
  const { instance } = await WebAssembly.instantiate(bytes, {
    wasi_snapshot_preview1: { proc_exit: (code) => { throw new Error(`exit ${code}`); } },
  });
  const x = instance.exports;
  x._initialize();
  const string = (at) => {
    const bytes = new Uint8Array(x.memory.buffer);
    let s = "";
    for (let i = at; bytes[i] !== 0; ++i) s += String.fromCharCode(bytes[i]);
    return s;
  };
  const cases = [];
  for (let i = 0; i < x.golden_count(); ++i) {
    cases.push({
      index: i,
      name: string(x.golden_name(i)),
      voice: x.golden_voice(i) === 0 ? "selvan~" : "korvid~",
      rate: x.golden_rate(i),
      vector: x.golden_vector(i),
      samples: x.golden_samples(i),
    });
  }
  const capacity = x.golden_capacity();
  // Samples start .. start + n - 1 of inlet k of case i into `into`.
  const fill = (i, k, start, n, into) => {
    for (let done = 0; done < n; ) {
      const m = Math.min(capacity, n - done);
      x.golden_fill(i, k, start + done, m);
      into.set(new Float32Array(x.memory.buffer, x.golden_buffer(), m), done);
      done += m;
    }
  };
  return { cases, fill };
}

// The committed table: name -> { samples, digest }.
export function goldenTable() {
  const table = new Map();
  for (const line of readFileSync(setting("MOVRA_GOLDEN_TABLE"), "utf8").split("\n")) {
    if (line === "" || line.startsWith("#")) continue;
    const [name, samples, digest] = line.split(/\s+/);
    table.set(name, { samples: Number(samples), digest });
  }
  return table;
}

export function sha256(samples) {
  return createHash("sha256")
    .update(new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength))
    .digest("hex");
}

// Renders `length` samples of a voice instance whose inputs `input(k, start,
// n, into)` gives, calling compute with the lengths that `calls` yields in
// turn (e.g. always 128), each call's inputs written at offset 0.
export function renderInstance(instance, length, input, calls) {
  const out = new Float32Array(length);
  const next = calls();
  for (let start = 0; start < length; ) {
    const n = Math.min(next(), length - start, instance.output.length);
    for (let k = 0; k < instance.inputs.length; ++k) input(k, start, n, instance.inputs[k]);
    instance.compute(0, n);
    out.set(instance.output.subarray(0, n), start);
    start += n;
  }
  return out;
}

// A seeded generator of 32-bit values (xorshift32), for repeatable inputs.
export function generator(seed) {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13;
    s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5;
    s >>>= 0;
    return s;
  };
}

// Call lengths as events split quanta of 128: each quantum whole or cut at
// random frames, for renderInstance.
export function splitQuanta(seed) {
  const random = generator(seed);
  let left = 0;
  return () => {
    if (left === 0) left = 128;
    const n = random() % 2 ? 1 + (random() % left) : left;
    left -= n;
    return n;
  };
}

// A mono 32-bit float WAV file's bytes.
export function floatWav(samples, rate) {
  const data = samples.length * 4;
  const b = Buffer.alloc(44 + data);
  b.write("RIFF", 0, "ascii");
  b.writeUInt32LE(36 + data, 4);
  b.write("WAVEfmt ", 8, "ascii");
  b.writeUInt32LE(16, 16);
  b.writeUInt16LE(3, 20); // IEEE float
  b.writeUInt16LE(1, 22);
  b.writeUInt32LE(rate, 24);
  b.writeUInt32LE(rate * 4, 28);
  b.writeUInt16LE(4, 32);
  b.writeUInt16LE(32, 34);
  b.write("data", 36, "ascii");
  b.writeUInt32LE(data, 40);
  Buffer.from(samples.buffer, samples.byteOffset, data).copy(b, 44);
  return b;
}

// The samples of a mono 32-bit float WAV file (as movra writes them).
export function readFloatWav(file) {
  const b = readFileSync(file);
  if (b.toString("ascii", 0, 4) !== "RIFF" || b.toString("ascii", 8, 12) !== "WAVE")
    throw new Error(`${file} is not a WAV file`);
  let bits = 0;
  for (let at = 12; at + 8 <= b.length; ) {
    const id = b.toString("ascii", at, at + 4);
    const size = b.readUInt32LE(at + 4);
    if (id === "fmt ") bits = b.readUInt16LE(at + 22);
    if (id === "data") {
      if (bits !== 32) throw new Error(`${file} holds ${bits}-bit samples, not 32-bit float`);
      const copy = new Uint8Array(b.subarray(at + 8, at + 8 + size));
      return new Float32Array(copy.buffer);
    }
    at += 8 + size + (size & 1);
  }
  throw new Error(`${file} has no data`);
}

// The native movra command; a test that needs it fails where it is missing.
export function nativeMovra() {
  const movra = setting("MOVRA_NATIVE");
  if (!existsSync(movra))
    throw new Error(`the native movra (${movra}) is missing: build the default preset first`);
  return movra;
}

// Runs `movra render` with the given arguments and returns its samples.
export function renderNative(dir, name, args) {
  const out = path.join(dir, `${name}.wav`);
  execFileSync(nativeMovra(), ["render", ...args, "-o", out], { stdio: ["ignore", "ignore", "pipe"] });
  return readFloatWav(out);
}

export function writeWav(file, samples, rate) {
  writeFileSync(file, floatWav(samples, rate));
}

// Where two renders differ: the count and the first index (-1 for none),
// compared by bit pattern.
export function difference(a, b) {
  const x = new Uint32Array(a.buffer, a.byteOffset, a.length);
  const y = new Uint32Array(b.buffer, b.byteOffset, b.length);
  let count = Math.abs(a.length - b.length);
  let first = a.length === b.length ? -1 : Math.min(a.length, b.length);
  for (let i = 0; i < Math.min(x.length, y.length); ++i) {
    if (x[i] !== y[i]) {
      if (first < 0 || i < first) first = i;
      ++count;
    }
  }
  return { count, first };
}
