// The live page in headless Chromium: each voice's worklet records the
// inputs it gave the voice and the voice's output while the page is played
// (computer-keyboard notes, a slider move, Web MIDI from a stand-in MIDI
// access sending raw bytes, hostile values typed into a number box), and the
// same inputs replayed by the native movra at the worklet's block size give
// the same samples. Notes land on their frames, two in one quantum included.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { fromBase64, openPage, pageHelpers } from "./browser.mjs";
import { difference, renderNative, writeWav } from "./support.mjs";

// A stand-in for navigator.requestMIDIAccess, with one input whose messages
// the test sends: window.midiStandIn.send(bytes, timeStamp).
function midiStandIn() {
  const input = { id: "stand-in", name: "stand-in", onmidimessage: null };
  window.midiStandIn = {
    send: (bytes, timeStamp) => input.onmidimessage?.({ data: Uint8Array.from(bytes), timeStamp }),
  };
  navigator.requestMIDIAccess = async () => ({ inputs: new Map([[input.id, input]]), outputs: new Map(), onstatechange: null });
}

let browser;
const dir = mkdtempSync(path.join(os.tmpdir(), "movra-web-live-"));
before(async () => {
  browser = await openPage({ beforeLoad: `(${pageHelpers})(); (${midiStandIn})();` });
  await browser.page.evaluate(() => movra.live.start());
});
after(async () => {
  await browser?.close();
  rmSync(dir, { recursive: true, force: true });
});

// The recording's samples and the native render of its inputs at the
// worklet's block size.
async function replay(name, voice, recording) {
  const rate = recording.rate;
  const inputs = recording.inputs.map(fromBase64);
  const output = fromBase64(recording.output);
  const args = [voice, "--rate", String(rate), "--samples", String(output.length), "--block", "128"];
  inputs.forEach((samples, k) => {
    const file = path.join(dir, `${name}_${k}.wav`);
    writeWav(file, samples, rate);
    args.push("--in", `${k}=@${file}`);
  });
  return { inputs, output, native: renderNative(dir, name, args) };
}

// Ends the voice's recording and brings it over.
const finish = (voice) =>
  browser.page.evaluate(async (voice) => {
    movra.live.stopRecording(voice);
    const r = await window.recording;
    return { rate: movra.live.context.sampleRate, start: r.start, inputs: r.inputs.map((v) => toBase64(v.subarray(0, r.frames))), output: toBase64(r.output.subarray(0, r.frames)) };
  }, voice);

const startRecording = (voice) =>
  browser.page.evaluate((voice) => {
    window.recording = movra.live.record(voice, movra.live.context.sampleRate * 20, true);
  }, voice);

// Types a value into inlet k's number box and commits it.
async function typeValue(k, text) {
  const box = `#number-${k}`;
  await browser.page.click(box, { clickCount: 3 });
  await browser.page.keyboard.press("Backspace");
  await browser.page.type(box, text);
  await browser.page.keyboard.press("Enter");
}

// Moves inlet k's slider to a value, as a drag does (input events).
const moveSlider = (k, value) =>
  browser.page.evaluate((k, value) => {
    const slider = document.getElementById(`slider-${k}`);
    slider.value = value;
    slider.dispatchEvent(new Event("input", { bubbles: true }));
  }, k, value);

test("korvid~ played from the keyboard and MIDI, replayed natively", async () => {
  const page = browser.page;
  await page.select("#voice", "1");
  await startRecording("korvid~");
  // Two notes from the computer keyboard (focus off the controls).
  await page.focus("body");
  await page.keyboard.press("a");
  await page.keyboard.press("j");
  await moveSlider(7, 2.5);
  // Hostile values, then a clean one, in the index's number box.
  for (const text of ["NaN", "Infinity", "1e30", "-Infinity", "7"]) await typeValue(5, text);
  // MIDI: note-on 64, running status note-on 67, running status note-on 64
  // with velocity 0 (a note-off), a clock byte between; then two note-ons
  // meant for frames 10 and 70 of one quantum a quarter of a second ahead.
  const frames = await page.evaluate(() => {
    const live = movra.live;
    const now = performance.now();
    midiStandIn.send([0x90, 64, 100, 67, 0xf8, 90, 64, 0], now);
    const ahead = live.frameOf(now) + Math.round(live.context.sampleRate / 4);
    const first = ahead - (ahead % 128) + 10;
    midiStandIn.send([0x91, 72, 127], live.timeOfFrame(first));
    midiStandIn.send([0x80, 72, 0, 0x91, 76, 64], live.timeOfFrame(first + 60));
    return [first, first + 60];
  });
  await page.focus("body");
  const recording = await finish("korvid~");
  const { inputs, output, native } = await replay("korvid", "korvid~", recording);

  const d = difference(output, native);
  assert.equal(d.count, 0, `${d.count} of ${output.length} samples differ from the native replay, the first at ${d.first}`);

  // Reset pulses: a 1 followed by 0, one per frame with note-ons: 2 keys;
  // the two running-status MIDI note-ons of one message, on one frame, where
  // the later one wins (note 67, velocity 90); 2 more, on their frames.
  const reset = inputs[0];
  const pulses = [];
  for (let i = 0; i + 1 < reset.length; ++i) if (reset[i] === 1 && reset[i + 1] === 0) pulses.push(i + recording.start);
  assert.equal(pulses.length, 5, `pulses at ${pulses}`);
  const at = pulses[2] - recording.start;
  assert.equal(inputs[3][at], Math.fround(440 * 2 ** (-2 / 12)));
  assert.equal(inputs[2][at], Math.fround(0.5 * Math.fround(90 / 127)));
  assert.deepEqual(pulses.slice(-2), frames);
  assert.equal(Math.floor(frames[0] / 128), Math.floor(frames[1] / 128), "both in one quantum");
  // Each note sounds: the voice's output moves after every pulse.
  for (const p of pulses) {
    const from = p - recording.start;
    assert.ok(output.subarray(from + 1, from + 60).some((v) => v !== 0), `the note at ${p} sounds`);
  }
  // The slider's value and the index's values as the voice got them: the
  // hostile ones clamped (NaN refused), the clean one last.
  assert.ok(inputs[7].includes(2.5));
  const index = new Set(inputs[5]);
  assert.deepEqual([...index].sort((a, b) => a - b), [0, 3, 7, 50]);
  assert.equal(inputs[5][inputs[5].length - 1], 7);
  assert.ok(output.every(Number.isFinite), "finite output throughout");
});

test("selvan~ with a slider moved and hostile values typed, replayed natively", async () => {
  const page = browser.page;
  await page.select("#voice", "0");
  await startRecording("selvan~");
  await moveSlider(0, 330);
  for (const text of ["NaN", "1e30", "Infinity", "500"]) await typeValue(9, text);
  await moveSlider(3, 0.25);
  // A control change placed on a frame of its own, inside a quantum.
  const frame = await page.evaluate(() => {
    const live = movra.live;
    const ahead = live.frameOf(performance.now()) + Math.round(live.context.sampleRate / 4);
    const frame = ahead - (ahead % 128) + 77;
    live.send(0, { type: "set", frame, inlet: 5, value: 555 });
    return frame;
  });
  const recording = await finish("selvan~");
  const { inputs, output, native } = await replay("selvan", "selvan~", recording);
  const d = difference(output, native);
  assert.equal(d.count, 0, `${d.count} of ${output.length} samples differ from the native replay, the first at ${d.first}`);
  assert.ok(inputs[0].includes(330));
  const at = frame - recording.start;
  assert.deepEqual([inputs[5][at - 1], inputs[5][at]], [440, 555], "the change lands on its frame");
  assert.deepEqual([...new Set(inputs[9])].sort((a, b) => a - b), [220, 500, 20000]);
  const tail = output.subarray(output.length - 256);
  assert.ok(tail.every(Number.isFinite) && tail.some((v) => v !== 0), "sound once the values are clean");
});

test("the page raised no error", () => {
  assert.deepEqual(browser.errors, []);
});
