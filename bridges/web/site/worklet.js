// The audio worklet: one voice per node, in a module instance of its own.
//
// processorOptions: { module (a compiled WebAssembly.Module), voice (its
// index), and either sources (a render: each inlet's parsed source, filled
// in the module as `movra render` fills it) or values (live: each inlet's
// starting value, changed by events from the page). }
//
// Live events arrive as port messages, each placed in a queue at its frame:
//   { type: "set", frame, inlet, value }      the inlet holds value from frame on
//   { type: "note", frame, frequency, velocity }  a note-on: the note's
//        inlets take the values and the reset gets a one-sample pulse there
//   { type: "record", frames, restart }  records from the next quantum on,
//        at most `frames` frames: every inlet's samples as given to the
//        voice, and the output; with restart, the voice starts there from a
//        new instance's state (so that the recording replays from the start)
//   { type: "stop", frame }  ends the recording with the quantum that holds
//        `frame`; answered with { type: "recording", start, inputs, output }
// A frame already past is taken as the first frame of the next quantum.
// process() allocates nothing and posts nothing but the finished recording.
import { instantiate } from "./movra_module.js";

const kQuantum = 128;
const kQueue = 1024;

class MovraVoice extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.movra = instantiate(o.module);
    this.instance = this.movra.create(o.voice, sampleRate);
    this.voice = this.instance.voice;
    this.out = this.instance.output.subarray(0, kQuantum);
    this.render = Boolean(o.sources);
    if (this.render) {
      o.sources.forEach((source, k) => source && this.instance.setSource(k, source));
    } else {
      this.values = Float32Array.from(o.values);
      this.pulse = -1; // the frame of a pending reset pulse, -1 for none
      // The queue: parallel arrays, ordered by frame, `count` in use.
      this.frames = new Float64Array(kQueue);
      this.kinds = new Int32Array(kQueue); // 0 set, 1 note
      this.a = new Float64Array(kQueue);
      this.b = new Float64Array(kQueue);
      this.count = 0;
      this.recording = null;
      this.port.onmessage = (e) => this.message(e.data);
    }
    this.port.postMessage({ type: "ready" });
  }

  message(m) {
    if (m.type === "set") this.enqueue(m.frame, 0, m.inlet, m.value);
    else if (m.type === "note") this.enqueue(m.frame, 1, m.frequency, m.velocity);
    else if (m.type === "stop" && this.recording) this.recording.stop = m.frame;
    else if (m.type === "record") {
      this.recording = {
        start: -1,
        at: 0,
        stop: Infinity,
        restart: Boolean(m.restart),
        frames: m.frames,
        inputs: this.voice.inlets.map(() => new Float32Array(m.frames)),
        output: new Float32Array(m.frames),
      };
    }
  }

  // Inserts behind every event of the same frame: events apply in the order sent.
  enqueue(frame, kind, a, b) {
    if (this.count === kQueue) return; // a full queue drops the event
    let i = this.count++;
    while (i > 0 && this.frames[i - 1] > frame) {
      this.frames[i] = this.frames[i - 1];
      this.kinds[i] = this.kinds[i - 1];
      this.a[i] = this.a[i - 1];
      this.b[i] = this.b[i - 1];
      --i;
    }
    this.frames[i] = frame;
    this.kinds[i] = kind;
    this.a[i] = a;
    this.b[i] = b;
  }

  apply(i, frame) {
    if (this.kinds[i] === 0) {
      this.values[this.a[i]] = this.b[i];
      return;
    }
    const notes = this.voice.notes;
    if (notes.frequency >= 0) this.values[notes.frequency] = this.a[i];
    if (notes.velocity >= 0) this.values[notes.velocity] = this.b[i];
    if (notes.reset >= 0) {
      this.values[notes.reset] = 0;
      this.pulse = frame;
    }
  }

  // Samples from .. to - 1 of the quantum with the values as they are.
  run(from, to, start) {
    if (from >= to) return;
    const inputs = this.instance.inputs;
    for (let k = 0; k < inputs.length; ++k) inputs[k].fill(this.values[k], from, to);
    if (this.pulse >= 0) {
      inputs[this.voice.notes.reset][Math.max(this.pulse - start, from)] = 1;
      this.pulse = -1;
    }
    this.instance.compute(from, to - from);
  }

  process(_inputs, outputs) {
    const channel = outputs[0][0];
    const start = currentFrame;
    if (this.render) {
      this.instance.fill(start, kQuantum);
      this.instance.compute(0, kQuantum);
    } else {
      const r = this.recording;
      if (r && r.start < 0) {
        r.start = start;
        if (r.restart) this.instance.restart();
      }
      let pos = 0;
      let used = 0;
      while (used < this.count && this.frames[used] < start + kQuantum) {
        const at = Math.max(0, this.frames[used] - start);
        this.run(pos, at, start);
        pos = Math.max(pos, at);
        this.apply(used, start + pos);
        ++used;
      }
      if (used > 0) {
        this.frames.copyWithin(0, used, this.count);
        this.kinds.copyWithin(0, used, this.count);
        this.a.copyWithin(0, used, this.count);
        this.b.copyWithin(0, used, this.count);
        this.count -= used;
      }
      this.run(pos, kQuantum, start);
      if (this.recording) this.record(start);
    }
    channel.set(this.out);
    return true;
  }

  record(start) {
    const r = this.recording;
    const n = Math.min(kQuantum, r.frames - r.at);
    for (let k = 0; k < r.inputs.length; ++k) {
      const from = this.instance.inputs[k];
      for (let i = 0; i < n; ++i) r.inputs[k][r.at + i] = from[i];
    }
    for (let i = 0; i < n; ++i) r.output[r.at + i] = this.out[i];
    r.at += n;
    if (r.at === r.frames || start + kQuantum > r.stop) {
      this.recording = null;
      this.port.postMessage(
        { type: "recording", start: r.start, frames: r.at, inputs: r.inputs, output: r.output },
        [...r.inputs.map((v) => v.buffer), r.output.buffer],
      );
    }
  }
}

registerProcessor("movra-voice", MovraVoice);
