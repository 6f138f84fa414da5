// The web module of each voice list: the site's movra.wasm holds the voices
// of MOVRA_VOICES and the test voices' module those of MOVRA_TEST_VOICES, in
// the lists' order, and every test voice renders in the module (in quanta of
// 128 and in split quanta, its inlets filled from render sources as the
// page's renders fill them) the samples the native movra renders from the
// test voices' bundles, bit for bit.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, test } from "node:test";

import { difference, loadMovra, loadSources, renderInstance, renderNative, setting, site, splitQuanta } from "./support.mjs";

const { load } = await import(path.join(site(), "movra_module.js"));
const { parseSource } = await loadSources();
const movra = await loadMovra();
const testVoices = await load(readFileSync(setting("MOVRA_TEST_VOICES_MODULE")));
const dir = mkdtempSync(path.join(os.tmpdir(), "movra-web-lists-"));
after(() => rmSync(dir, { recursive: true, force: true }));

// The native test voices' bundles; the renders fail where they are missing.
function nativeTestVoices() {
  const folder = setting("MOVRA_NATIVE_TEST_VOICES");
  if (!existsSync(folder))
    throw new Error(`the native test voices' bundles (${folder}) are missing: build the default preset first`);
  return folder;
}

const names = (list) => setting(list).split(",").map((voice) => `${voice}~`);

test("each module holds its list's voices, in the list's order", () => {
  assert.deepEqual(movra.voices.map((v) => v.name), names("MOVRA_VOICES"));
  assert.deepEqual(testVoices.voices.map((v) => v.name), names("MOVRA_TEST_VOICES"));
});

// Settings for a voice from its controls: every inlet at its default, and
// every inlet swept over its range with a step in the middle.
const settings = {
  "every inlet at its default": (inlet) => String(inlet.default),
  "every inlet swept over its range": (inlet) =>
    `0:${inlet.minimum},0.05:${inlet.maximum},0.05:${inlet.default},0.1:${inlet.minimum}`,
};

const patterns = {
  "quanta of 128": () => () => 128,
  "quanta split at event frames": () => splitQuanta(4242),
};

const rate = 48000;
const length = 4800;
for (const voice of testVoices.voices) {
  for (const [name, source] of Object.entries(settings)) {
    test(`test voice ${voice.name}, ${name}, against the native movra`, () => {
      const texts = voice.inlets.map(source);
      const stem = `${voice.name}_${name}`.replace(/[^a-z0-9]+/gi, "_");
      const args = ["--path", nativeTestVoices(), voice.name, "--rate", String(rate),
                    "--samples", String(length), ...texts.flatMap((text, k) => ["--in", `${k}=${text}`])];
      const native = renderNative(dir, stem, args);
      assert.ok(native.some((v) => v !== 0), "the render is not silent");
      for (const [pattern, calls] of Object.entries(patterns)) {
        const instance = testVoices.create(voice.name, rate);
        texts.forEach((text, k) => instance.setSource(k, parseSource(text)));
        // fill writes every inlet's samples at once, at the first inlet's turn.
        const web = renderInstance(instance, length, (k, start, n) => k === 0 && instance.fill(start, n), calls);
        instance.delete();
        const d = difference(web, native);
        assert.equal(d.count, 0, `${pattern}: ${d.count} of ${length} samples differ from native, the first at ${d.first}`);
      }
    });
  }
}
