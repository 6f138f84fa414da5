// The playground page: a control per inlet, notes from the computer keyboard
// and Web MIDI for the voice that plays them, the envelope shapes of a voice
// that has them, an oscilloscope and a spectrogram, presets and renders.
// Every voice, control, note mapping and shape comes from the module, which
// holds the voices of the build's list. Its script interface is
// window.movra (docs/web.md):
//   await movra.render(movra.voices[0].name, { rate: 48000, seconds: 2, inlets: { 0: 440 } })
// gives the samples `movra render` gives for the same settings.
import { instantiate } from "./movra_module.js";
import { parseSource, renderLength } from "./sources.js";

const $ = (id) => document.getElementById(id);
const kQuantum = 128;

const wasmModule = await WebAssembly.compile(await (await fetch("movra.wasm")).arrayBuffer());
const library = instantiate(wasmModule);
const voices = library.voices;

// ---------------------------------------------------------------- renders

// The rates an OfflineAudioContext takes.
const kMinRate = 3000;
const kMaxRate = 768000;

// The samples of a render, as `movra render VOICE --rate R --seconds S
// --in K=SOURCE ...` gives them: inlets maps an inlet number to a number or
// a text that --in takes (a number or breakpoints); inlets not given hold 0.
async function render(voiceName, settings = {}) {
  const voice = library.voice(voiceName);
  if (!voice) throw new Error(`no voice ${voiceName}: the voices are ${voices.map((v) => v.name).join(", ")}`);
  const rate = settings.rate ?? 44100;
  if (!Number.isInteger(rate) || rate < kMinRate || rate > kMaxRate)
    throw new Error(`rate ${rate} is not a whole number from ${kMinRate} to ${kMaxRate}`);
  const length = renderLength({ rate, seconds: settings.seconds, samples: settings.samples });
  const sources = voice.inlets.map(() => null);
  for (const [key, source] of Object.entries(settings.inlets ?? {})) {
    const k = Number(key);
    if (!Number.isInteger(k) || k < 0 || k >= voice.inlets.length)
      throw new Error(`${voice.name} has no inlet ${key} (it has 0 to ${voice.inlets.length - 1})`);
    sources[k] = parseSource(source);
  }
  const context = new OfflineAudioContext(1, length, rate);
  await context.audioWorklet.addModule("worklet.js");
  const node = new AudioWorkletNode(context, "movra-voice", {
    numberOfInputs: 0,
    numberOfOutputs: 1,
    outputChannelCount: [1],
    processorOptions: { module: wasmModule, voice: voice.index, sources },
  });
  const failed = new Promise((_, reject) => {
    node.onprocessorerror = () => reject(new Error(`the worklet of ${voice.name} failed`));
  });
  node.connect(context.destination);
  const buffer = await Promise.race([context.startRendering(), failed]);
  return Float32Array.from(buffer.getChannelData(0));
}

// A mono 32-bit float WAV file, the format `movra render -o x.wav` writes.
function wavBlob(samples, rate) {
  const b = new DataView(new ArrayBuffer(44 + samples.length * 4));
  const text = (at, s) => [...s].forEach((c, i) => b.setUint8(at + i, c.charCodeAt(0)));
  text(0, "RIFF");
  b.setUint32(4, 36 + samples.length * 4, true);
  text(8, "WAVEfmt ");
  b.setUint32(16, 16, true);
  b.setUint16(20, 3, true);
  b.setUint16(22, 1, true);
  b.setUint32(24, rate, true);
  b.setUint32(28, rate * 4, true);
  b.setUint16(32, 4, true);
  b.setUint16(34, 32, true);
  text(36, "data");
  b.setUint32(40, samples.length * 4, true);
  samples.forEach((v, i) => b.setFloat32(44 + i * 4, v, true));
  return new Blob([b.buffer], { type: "audio/wav" });
}

// ---------------------------------------------------------------- controls

// Each voice's control values and render sources, kept while another is shown.
const state = voices.map((v) => ({
  values: v.inlets.map((inlet) => inlet.default),
  sources: v.inlets.map(() => ""),
  velocity: 1, // the last note's velocity gain (the voice's velocity inlet is scaled by it)
}));
let shown = 0;

// A typed or dragged value as the voice gets it: a number clamped to the
// inlet's range, whole where the inlet takes whole numbers; undefined for
// what is not a number (the control keeps its value).
function cleanValue(inlet, raw) {
  const v = typeof raw === "number" ? raw : Number(String(raw).trim());
  if (Number.isNaN(v) || String(raw).trim() === "") return undefined;
  let c = Math.min(inlet.maximum, Math.max(inlet.minimum, v));
  if (inlet.integer) c = Math.round(c);
  return Math.fround(c);
}

// The value inlet k of voice v drives into the voice.
function drivenValue(v, k) {
  const s = state[v];
  return k === voices[v].notes.velocity ? Math.fround(s.values[k] * s.velocity) : s.values[k];
}

function setValue(v, k, value, timeStamp) {
  state[v].values[k] = value;
  live.send(v, { type: "set", frame: live.frameOf(timeStamp), inlet: k, value: drivenValue(v, k) });
  if (v === shown) {
    const row = controlRows[k];
    if (row) {
      row.slider.value = value;
      row.box.value = value;
      row.box.classList.remove("invalid");
    }
    drawEnvelopes();
  }
}

let controlRows = [];

function buildControls() {
  const voice = voices[shown];
  const s = state[shown];
  const box = $("controls");
  box.replaceChildren();
  controlRows = voice.inlets.map((inlet) => {
    const label = document.createElement("label");
    label.textContent = `${inlet.index} ${inlet.symbol}`;
    label.title = inlet.control ? `${inlet.control}: ${inlet.meaning}` : inlet.meaning;
    const slider = document.createElement("input");
    slider.type = "range";
    slider.min = inlet.minimum;
    slider.max = inlet.maximum;
    slider.step = inlet.integer ? 1 : "any";
    slider.value = s.values[inlet.index];
    slider.id = `slider-${inlet.index}`;
    slider.setAttribute("aria-label", `${inlet.symbol} slider`);
    const number = document.createElement("input");
    number.type = "text";
    number.value = s.values[inlet.index];
    number.id = `number-${inlet.index}`;
    number.setAttribute("aria-label", `${inlet.symbol} value`);
    const unit = document.createElement("span");
    unit.className = "unit";
    unit.textContent = `${inlet.unit}, ${inlet.minimum} to ${inlet.maximum}`;
    const disabled = inlet.minimum === inlet.maximum;
    slider.disabled = number.disabled = disabled;
    slider.addEventListener("input", (e) => {
      const v = cleanValue(inlet, slider.valueAsNumber);
      if (v !== undefined) setValue(shown, inlet.index, v, e.timeStamp);
    });
    number.addEventListener("change", (e) => {
      const v = cleanValue(inlet, number.value);
      if (v === undefined) {
        number.classList.add("invalid");
        return;
      }
      setValue(shown, inlet.index, v, e.timeStamp);
    });
    const source = document.createElement("input");
    source.type = "text";
    source.className = "source";
    source.placeholder = "render source: the value above, or breakpoints T:V,T:V,...";
    source.value = s.sources[inlet.index];
    source.id = `source-${inlet.index}`;
    source.addEventListener("change", () => {
      s.sources[inlet.index] = source.value.trim();
      showCommand();
    });
    box.append(label, slider, number, unit, document.createElement("span"), source,
               document.createElement("span"));
    return { slider, box: number, source };
  });
  buildEnvelopes();
  showCommand();
  $("keyboard-help").textContent =
    voice.notes.reset >= 0
      ? "Play notes on the computer keyboard (A W S E D F T G Y H U J K: C to C; Z and X: octave down and up) or on a MIDI keyboard."
      : "";
}

// The voice's envelope shapes, drawn from its own tables; the shapes its
// selectors pick are outlined.
function buildEnvelopes() {
  const voice = voices[shown];
  const box = $("envelopes");
  box.replaceChildren();
  voice.envelopes.forEach((table, selector) => {
    const figure = document.createElement("figure");
    const canvas = document.createElement("canvas");
    canvas.width = 116;
    canvas.height = 60;
    canvas.id = `envelope-${selector}`;
    const g = canvas.getContext("2d");
    g.strokeStyle = "#333";
    g.beginPath();
    table.forEach((y, x) => {
      const px = (x / (table.length - 1)) * (canvas.width - 4) + 2;
      const py = canvas.height - 2 - y * (canvas.height - 4);
      x === 0 ? g.moveTo(px, py) : g.lineTo(px, py);
    });
    g.stroke();
    const caption = document.createElement("figcaption");
    caption.textContent = `selector ${selector}`;
    figure.append(canvas, caption);
    box.append(figure);
  });
  drawEnvelopes();
}

function drawEnvelopes() {
  const voice = voices[shown];
  const [amp, index] = voice.envelopeSelectors;
  voice.envelopes.forEach((_, selector) => {
    const canvas = $(`envelope-${selector}`);
    canvas.classList.toggle("amp", state[shown].values[amp] === selector);
    canvas.classList.toggle("index", state[shown].values[index] === selector);
  });
}

// The command line that renders what "Render to WAV" renders.
function renderSettings() {
  const voice = voices[shown];
  const s = state[shown];
  const inlets = {};
  voice.inlets.forEach((inlet) => {
    inlets[inlet.index] = s.sources[inlet.index] || drivenValue(shown, inlet.index);
  });
  const seconds = $("seconds").value.trim();
  return { voice: voice.name, rate: Number($("rate").value), seconds: Number(seconds), secondsText: seconds, inlets };
}

function showCommand() {
  const r = renderSettings();
  const ins = Object.entries(r.inlets).map(([k, v]) => `--in ${k}=${v}`);
  $("command").textContent = [`movra render ${r.voice} -o out.wav --rate ${r.rate} --seconds ${r.secondsText}`, ...ins].join(" \\\n    ");
}

async function renderToWav() {
  const r = renderSettings();
  $("status").textContent = "rendering ...";
  try {
    const samples = await render(r.voice, r);
    const link = $("download");
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(wavBlob(samples, r.rate));
    link.download = `${r.voice.replace("~", "")}.wav`;
    link.textContent = `download ${link.download} (${samples.length} samples)`;
    link.hidden = false;
    $("status").textContent = "";
  } catch (e) {
    $("status").textContent = e.message;
  }
}

// A preset: a demo .render file, whose lines hold `movra render` arguments.
// Each inlet it names renders from its text as written, every other one
// from 0, as the command's do; the controls show the first values.
async function loadPreset(name) {
  if (!name) return;
  const text = await (await fetch(`presets/${name}`)).text();
  const words = text
    .split("\n")
    .filter((line) => line.trim() && !line.trim().startsWith("#"))
    .flatMap((line) => line.trim().split(/\s+/));
  const v = voices.findIndex((voice) => voice.name === words[0]);
  if (v < 0) throw new Error(`preset ${name} names no voice of the page`);
  const s = state[v];
  const inlets = voices[v].inlets;
  s.sources = inlets.map(() => "0");
  s.values = inlets.map((inlet) => cleanValue(inlet, 0));
  for (let i = 1; i < words.length; i += 2) {
    const [option, arg] = [words[i], words[i + 1]];
    if (option === "--rate") $("rate").value = arg;
    else if (option === "--seconds") $("seconds").value = arg;
    else if (option === "--in") {
      const eq = arg.indexOf("=");
      const k = Number(arg.slice(0, eq));
      const source = parseSource(arg.slice(eq + 1));
      const first = source.kind === "constant" ? source.value : source.points[0].value;
      s.values[k] = cleanValue(inlets[k], first) ?? s.values[k];
      s.sources[k] = arg.slice(eq + 1);
    }
  }
  $("voice").value = v;
  show(v);
  s.values.forEach((value, k) => live.send(v, { type: "set", frame: 0, inlet: k, value: drivenValue(v, k) }));
  $("status").textContent = `preset ${name} loaded`;
}

function show(v) {
  shown = v;
  buildControls();
}

// ---------------------------------------------------------------- live audio

const live = {
  context: null,
  nodes: [],
  gains: [],
  analyser: null,
  anchor: null, // a context frame and the performance time it was output at
  lookahead: 0, // frames between "now" and the first frame still to be computed
  recordings: [],

  // Starts the audio graph: one worklet node per voice, both playing.
  async start() {
    if (this.context) return;
    const context = new AudioContext({ latencyHint: "interactive" });
    await context.audioWorklet.addModule("worklet.js");
    this.analyser = new AnalyserNode(context, { fftSize: 2048, smoothingTimeConstant: 0 });
    this.analyser.connect(context.destination);
    const ready = [];
    this.nodes = voices.map((voice, v) => {
      const node = new AudioWorkletNode(context, "movra-voice", {
        numberOfInputs: 0,
        numberOfOutputs: 1,
        outputChannelCount: [1],
        processorOptions: { module: wasmModule, voice: voice.index, values: voice.inlets.map((_, k) => drivenValue(v, k)) },
      });
      ready.push(new Promise((resolve) => {
        node.port.onmessage = (e) => {
          if (e.data.type === "ready") resolve();
          if (e.data.type === "recording") this.recordings[v]?.(e.data);
        };
      }));
      const gain = new GainNode(context, { gain: 0.5 });
      node.connect(gain).connect(this.analyser);
      return node;
    });
    await Promise.all(ready);
    await context.resume();
    this.context = context;
    this.reanchor();
    $("start").textContent = "Stop audio";
    $("playing").textContent = `playing at ${context.sampleRate} Hz`;
    views();
  },

  async stop() {
    if (!this.context) return;
    const context = this.context;
    this.context = null;
    await context.close();
    $("start").textContent = "Start audio";
    $("playing").textContent = "";
  },

  // Ties the performance clock to the context's frames.
  reanchor() {
    const c = this.context;
    const t = c.getOutputTimestamp();
    this.anchor = { frame: t.contextTime * c.sampleRate, time: t.performanceTime };
    this.lookahead = Math.ceil(((c.baseLatency || 0) + (c.outputLatency || 0)) * c.sampleRate) + 2 * kQuantum;
  },

  // The frame an event of that performance time is meant to sound at.
  frameOf(timeStamp) {
    if (!this.context) return 0;
    const rate = this.context.sampleRate;
    return Math.round(this.anchor.frame + ((timeStamp - this.anchor.time) * rate) / 1000) + this.lookahead;
  },

  // The performance time whose events land on that frame.
  timeOfFrame(frame) {
    const rate = this.context.sampleRate;
    return this.anchor.time + ((frame - this.lookahead - this.anchor.frame) * 1000) / rate;
  },

  // Posts an event to voice v's worklet; lastFrame keeps the latest frame
  // an event was placed on.
  send(v, message) {
    if (!this.context) return;
    if (message.frame !== undefined) this.lastFrame[v] = Math.max(this.lastFrame[v] ?? 0, message.frame);
    this.nodes[v].port.postMessage(message);
  },

  // Records what voice v's worklet gives its voice and what the voice gives
  // back, from its next quantum until stopRecording (at most `frames`); with
  // restart, the voice starts the recording from a new instance's state.
  record(voiceName, frames, restart = false) {
    const v = voices.indexOf(library.voice(voiceName));
    const done = new Promise((resolve) => {
      this.recordings[v] = resolve;
    });
    this.send(v, { type: "record", frames, restart });
    return done;
  },
  // Ends the recording after every event sent so far.
  stopRecording(voiceName) {
    const v = voices.indexOf(library.voice(voiceName));
    const frame = Math.max(this.frameOf(performance.now()), this.lastFrame[v] + 1);
    this.send(v, { type: "stop", frame });
  },
  lastFrame: [],

  // A note-on for voice v at that frame.
  note(v, number, velocity, frame) {
    const voice = voices[v];
    if (!voice || voice.notes.reset < 0) return;
    state[v].velocity = Math.fround(velocity / 127);
    const frequency = Math.fround(440 * 2 ** ((number - 69) / 12));
    this.send(v, { type: "note", frame, frequency, velocity: drivenValue(v, voice.notes.velocity) });
  },
};

// The voice that plays notes: the first of the list that does (-1 for none).
const noteVoice = voices.findIndex((v) => v.notes.reset >= 0);

// ---------------------------------------------------------------- keyboard

const keyNotes = "awsedftgyhujk";
let octave = 0;
window.addEventListener("keydown", (e) => {
  if (e.repeat || e.target.tagName === "INPUT" || e.target.tagName === "SELECT") return;
  if (e.key === "z") octave = Math.max(-4, octave - 1);
  else if (e.key === "x") octave = Math.min(4, octave + 1);
  const i = keyNotes.indexOf(e.key);
  if (i >= 0) live.note(noteVoice, 60 + 12 * octave + i, 100, live.frameOf(e.timeStamp));
});

// ---------------------------------------------------------------- MIDI

// Reads a MIDI byte stream: running status, system messages between, and
// note-on with velocity 0 as note-off. Calls noteOn(number, velocity) and
// noteOff(number).
class MidiReader {
  constructor(noteOn, noteOff) {
    this.noteOn = noteOn;
    this.noteOff = noteOff;
    this.status = 0;
    this.data = [];
    this.sysex = false;
  }

  feed(bytes, timeStamp) {
    for (const byte of bytes) {
      if (byte >= 0xf8) continue; // real-time bytes may come anywhere
      if (byte === 0xf0) {
        this.sysex = true;
        this.status = 0;
        continue;
      }
      if (byte === 0xf7) {
        this.sysex = false;
        continue;
      }
      if (this.sysex) continue;
      if (byte >= 0x80) {
        this.status = byte < 0xf0 ? byte : 0; // system common clears running status
        this.data.length = 0;
        continue;
      }
      if (!this.status) continue;
      this.data.push(byte);
      const kind = this.status & 0xf0;
      const needed = kind === 0xc0 || kind === 0xd0 ? 1 : 2;
      if (this.data.length < needed) continue;
      const [a, b] = this.data;
      this.data.length = 0;
      if (kind === 0x90 && b > 0) this.noteOn(a, b, timeStamp);
      else if (kind === 0x80 || kind === 0x90) this.noteOff(a, timeStamp);
    }
  }
}

const midi = new MidiReader(
  (number, velocity, timeStamp) => live.note(noteVoice, number, velocity, live.frameOf(timeStamp)),
  () => {}, // the envelopes have their own duration: note-off ends nothing
);

async function connectMidi() {
  if (!navigator.requestMIDIAccess) return;
  try {
    const access = await navigator.requestMIDIAccess();
    const listen = () => {
      for (const input of access.inputs.values()) input.onmidimessage = (e) => midi.feed(e.data, e.timeStamp);
    };
    listen();
    access.onstatechange = listen;
  } catch {
    // No MIDI: the computer keyboard still plays.
  }
}

// ---------------------------------------------------------------- views

function views() {
  const scope = $("scope").getContext("2d");
  const spectrogram = $("spectrogram").getContext("2d");
  const wave = new Float32Array(live.analyser.fftSize);
  const bins = new Uint8Array(live.analyser.frequencyBinCount);
  const { width, height } = $("scope");
  const top = Math.min(bins.length, Math.ceil((8000 / (live.context.sampleRate / 2)) * bins.length));
  const frame = () => {
    if (!live.context) return;
    live.analyser.getFloatTimeDomainData(wave);
    scope.fillStyle = "#111";
    scope.fillRect(0, 0, width, height);
    scope.strokeStyle = "#6f6";
    scope.beginPath();
    for (let x = 0; x < width; ++x) {
      const y = height / 2 - wave[Math.floor((x / width) * wave.length)] * (height / 2);
      x === 0 ? scope.moveTo(x, y) : scope.lineTo(x, y);
    }
    scope.stroke();
    live.analyser.getByteFrequencyData(bins);
    spectrogram.drawImage(spectrogram.canvas, -1, 0);
    for (let y = 0; y < height; ++y) {
      const m = bins[Math.floor(((height - 1 - y) / height) * top)];
      spectrogram.fillStyle = `rgb(${m},${(m * m) / 255},${m / 3})`;
      spectrogram.fillRect(width - 1, y, 1, 1);
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

// ---------------------------------------------------------------- start

const names = voices.map((v) => v.name);
document.title = `movra: ${names.length > 1 ? `${names.slice(0, -1).join(", ")} and ${names.at(-1)}` : names[0]} in the browser`;
voices.forEach((voice, v) => $("voice").append(new Option(voice.name, v)));
$("voice").addEventListener("change", () => show(Number($("voice").value)));
$("start").addEventListener("click", () => (live.context ? live.stop() : live.start()));
$("render-button").addEventListener("click", renderToWav);
$("rate").addEventListener("change", showCommand);
$("seconds").addEventListener("change", showCommand);
$("preset").addEventListener("change", () => loadPreset($("preset").value).catch((e) => ($("status").textContent = e.message)));
for (const name of await (await fetch("presets/index.json")).json()) $("preset").append(new Option(name, name));
show(0);
await connectMidi();

window.movra = {
  voices: voices.map((v) => ({ name: v.name, inlets: v.inlets.map((i) => ({ ...i })) })),
  render,
  live,
  midi,
  ready: true,
};
document.documentElement.dataset.ready = "true";
