// The page's script interface against the native command: movra.render in
// headless Chromium (an OfflineAudioContext running the page's worklet)
// gives the samples `movra render` gives for the same settings, for
// settings of both voices that neither the golden table nor the demo holds.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { fromBase64, openPage, pageHelpers } from "./browser.mjs";
import { difference, readFloatWav, renderNative, site } from "./support.mjs";

const renders = [
  {
    name: "selvan~ swept carrier and depth",
    voice: "selvan~",
    settings: {
      rate: 48000,
      seconds: 1.5,
      inlets: { 0: "0:300,1.5:900", 1: 1, 2: 3.25, 3: "0:0,0.1:0.6,1.4:0.6,1.5:0", 4: 1, 5: 150.5, 6: 2,
                7: "0:0,0.75:0,0.75:40", 9: "0:0,1.5:1200", 10: 0.75 },
    },
  },
  {
    name: "selvan~ fast modulator at 96 kHz",
    voice: "selvan~",
    settings: { rate: 96000, samples: 50000, inlets: { 0: 1000, 1: 1, 3: 0.3, 4: 1, 5: 7000, 6: 1, 9: 5000, 10: 1 } },
  },
  {
    name: "korvid~ notes, shapes and durations",
    voice: "korvid~",
    settings: {
      rate: 44100,
      seconds: 2,
      inlets: {
        0: "0:1,0.01:1,0.01:0,0.5:0,0.5:1,0.5001:1,0.5001:0,1.2:0,1.2:1.5,1.25:1.5,1.25:0",
        1: "0:20000,1:20000,1:9000.5",
        2: 0.7,
        3: "0:261.63,0.5:261.63,0.5:392,1.2:392,1.2:196",
        4: 1,
        5: 7,
        6: 0.25,
        7: 1.5,
        8: "0:2,0.5:2,0.5:6,1.2:6,1.2:0",
        9: "0:7,0.5:7,0.5:3,1.2:3,1.2:8",
      },
    },
  },
  {
    name: "korvid~ at 22050 Hz, every other inlet at its default",
    voice: "korvid~",
    settings: { rate: 22050, seconds: 0.8, inlets: { 1: 5000, 2: 0.5, 3: 440, 4: 1, 5: 3, 6: 0.5, 7: 2, 8: 4, 9: 8 } },
  },
];

let browser;
const dir = mkdtempSync(path.join(os.tmpdir(), "movra-web-render-"));
before(async () => {
  browser = await openPage({ beforeLoad: pageHelpers });
});
after(async () => {
  await browser?.close();
  rmSync(dir, { recursive: true, force: true });
});

// The command line of the same render.
function commandLine(voice, { rate, seconds, samples, inlets }) {
  const args = [voice, "--rate", String(rate)];
  if (seconds !== undefined) args.push("--seconds", String(seconds));
  else args.push("--samples", String(samples));
  for (const [k, v] of Object.entries(inlets)) args.push("--in", `${k}=${v}`);
  return args;
}

for (const [i, r] of renders.entries()) {
  test(r.name, async () => {
    const text = await browser.page.evaluate(
      async (voice, settings) => toBase64(await movra.render(voice, settings)),
      r.voice,
      r.settings,
    );
    const web = fromBase64(text);
    const native = renderNative(dir, `render_${i}`, commandLine(r.voice, r.settings));
    const d = difference(web, native);
    assert.equal(d.count, 0, `${d.count} of ${native.length} samples differ (${web.length} rendered), the first at ${d.first}`);
    assert.ok(native.some((v) => v !== 0), "the render is not silent");
  });
}

// The demo's renders as the page's presets: picked in the preset menu and
// rendered by "Render to WAV", the downloaded file holds the command's samples.
for (const name of readdirSync(path.join(site(), "presets")).filter((f) => f.endsWith(".render"))) {
  test(`preset ${name}, rendered to WAV by the page`, async () => {
    const page = browser.page;
    await page.select("#preset", name);
    await page.waitForFunction((name) => document.getElementById("status").textContent === `preset ${name} loaded`, {}, name);
    await page.click("#render-button");
    await page.waitForFunction(() => !document.getElementById("download").hidden && document.getElementById("status").textContent === "");
    const text = await page.evaluate(async () => {
      const link = document.getElementById("download");
      const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      let s = "";
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(s);
    });
    const file = path.join(dir, `page_${name}.wav`);
    writeFileSync(file, Buffer.from(text, "base64"));
    const web = readFloatWav(file);
    const args = readFileSync(path.join(site(), "presets", name), "utf8")
      .split("\n")
      .filter((line) => line.trim() && !line.trim().startsWith("#"))
      .flatMap((line) => line.trim().split(/\s+/));
    const native = renderNative(dir, `preset_${name}`, args);
    const d = difference(web, native);
    assert.equal(d.count, 0, `${d.count} of ${native.length} samples differ (${web.length} rendered), the first at ${d.first}`);
    await page.evaluate(() => {
      document.getElementById("download").hidden = true;
    });
  });
}

test("movra.render refuses what movra render refuses, naming it", async () => {
  const refusals = await browser.page.evaluate(async () => {
    const tries = [
      ["nobody~", { seconds: 1 }],
      ["selvan~", { seconds: 1, inlets: { 11: 1 } }],
      ["selvan~", { seconds: 1, inlets: { 0: "1:0,0.5:1" } }],
      ["selvan~", { seconds: 1, inlets: { 0: "1e39" } }],
      ["selvan~", { seconds: 1, inlets: { 0: "0x10" } }],
      ["selvan~", { seconds: 1, inlets: { 0: "@tone.wav" } }],
      ["selvan~", { seconds: 1, samples: 10 }],
      ["selvan~", { rate: 100, seconds: 1 }],
    ];
    const out = [];
    for (const [voice, settings] of tries) {
      try {
        await movra.render(voice, settings);
        out.push("rendered");
      } catch (e) {
        out.push(e.message);
      }
    }
    return out;
  });
  assert.equal(refusals.length, 8);
  refusals.forEach((message) => assert.notEqual(message, "rendered"));
  assert.match(refusals[0], /no voice nobody~/);
  assert.match(refusals[1], /no inlet 11/);
  assert.match(refusals[2], /comes before/);
  assert.match(refusals[3], /32-bit float/);
  assert.match(refusals[4], /0x10/);
  assert.match(refusals[5], /no files/);
  assert.match(refusals[6], /exactly one of seconds and samples/);
  assert.match(refusals[7], /rate 100/);
});

test("the page raised no error", () => {
  assert.deepEqual(browser.errors, []);
});
