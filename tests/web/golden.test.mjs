// The web module against the golden table: every case rendered by the
// site's own module over the case's vectors gives the committed SHA-256,
// and so does the same render in the calls an audio worklet makes (128
// samples, split at event frames anywhere in a quantum).
import assert from "node:assert/strict";
import { test } from "node:test";

import { generator, goldenTable, loadGoldenCases, loadMovra, renderInstance, sha256 } from "./support.mjs";

const movra = await loadMovra();
const { cases, fill } = await loadGoldenCases();
const table = goldenTable();

function render(c, calls) {
  const instance = movra.create(c.voice, c.rate);
  try {
    return renderInstance(instance, c.samples, (k, start, n, into) => fill(c.index, k, start, n, into), calls);
  } finally {
    instance.delete();
  }
}

// Call lengths: the case's own vectors; whole quanta; quanta split at a
// random frame (as a note event splits one), down to single samples.
const patterns = {
  "case vectors": (c) => () => () => c.vector,
  "quanta of 128": () => () => () => 128,
  "quanta split at event frames": (c) => () => {
    const random = generator(0x9e3779b9 ^ c.index);
    let left = 0;
    return () => {
      if (left === 0) left = 128;
      const n = left === 128 || random() % 3 === 0 ? 1 + (random() % left) : left;
      left -= n;
      return n;
    };
  },
};

test("every golden case is in the table and the table has no other", () => {
  assert.deepEqual([...table.keys()].sort(), cases.map((c) => c.name).sort());
});

for (const [pattern, calls] of Object.entries(patterns)) {
  test(`golden table, ${pattern}`, () => {
    const wrong = [];
    for (const c of cases) {
      const samples = render(c, calls(c));
      const want = table.get(c.name);
      if (samples.length !== want.samples || sha256(samples) !== want.digest) wrong.push(c.name);
    }
    assert.deepEqual(wrong, [], `cases whose SHA-256 differs from the table: ${wrong.join(" ")}`);
  });
}
