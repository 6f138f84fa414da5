// Instantiates the movra WebAssembly module and wraps its exported
// functions: the same few lines serve node, the page and the audio worklet
// (whose scope has no TextDecoder and no fetch, so strings are read by hand
// and the module arrives compiled).

// The module's only import: its exit routine, which nothing in it calls.
const imports = {
  wasi_snapshot_preview1: {
    proc_exit(code) {
      throw new Error(`movra module exited with status ${code}`);
    },
  },
};

// An instance of a compiled WebAssembly.Module, synchronously.
export function instantiate(module) {
  const instance = new WebAssembly.Instance(module, imports);
  return new Movra(instance.exports);
}

// Compiles and instantiates the module's bytes.
export async function load(bytes) {
  return instantiate(await WebAssembly.compile(bytes));
}

class Movra {
  constructor(exports) {
    this.x = exports;
    exports._initialize();
    this.capacity = exports.movra_capacity();
    this.voices = [];
    for (let v = 0; v < exports.movra_voice_count(); ++v) this.voices.push(this.describe(v));
  }

  string(address) {
    const bytes = new Uint8Array(this.x.memory.buffer);
    let s = "";
    for (let i = address; address && bytes[i] !== 0; ++i) s += String.fromCharCode(bytes[i]);
    return s;
  }

  describe(v) {
    const x = this.x;
    const inlets = [];
    for (let k = 0; k < x.movra_inlet_count(v); ++k) {
      inlets.push({
        index: k,
        symbol: this.string(x.movra_inlet_text(v, k, 0)),
        meaning: this.string(x.movra_inlet_text(v, k, 1)),
        unit: this.string(x.movra_inlet_text(v, k, 2)),
        control: this.string(x.movra_inlet_text(v, k, 3)), // "" for an inlet held at 0
        minimum: x.movra_inlet_number(v, k, 0),
        default: x.movra_inlet_number(v, k, 1),
        maximum: x.movra_inlet_number(v, k, 2),
        integer: x.movra_inlet_number(v, k, 3) !== 0,
      });
    }
    const envelopeCount = x.movra_envelope_count(v);
    const envelopeSize = x.movra_envelope_size(v);
    const envelopes = [];
    for (let s = 0; s < envelopeCount; ++s) {
      const at = x.movra_envelope(v, s);
      envelopes.push(Float32Array.from(new Float32Array(x.memory.buffer, at, envelopeSize)));
    }
    return {
      index: v,
      name: this.string(x.movra_voice_name(v)),
      inlets,
      notes: {
        frequency: x.movra_note_inlet(v, 0),
        velocity: x.movra_note_inlet(v, 1),
        reset: x.movra_note_inlet(v, 2),
      },
      envelopes,
      envelopeSelectors: [x.movra_envelope_selector(v, 0), x.movra_envelope_selector(v, 1)].filter(
        (k) => k >= 0,
      ),
    };
  }

  // The voice of that name ("name~" or "name") or index, or undefined.
  voice(which) {
    if (typeof which === "number") return this.voices[which];
    return this.voices.find((v) => v.name === which || v.name === `${which}~`);
  }

  // A new instance of a voice at `rate` samples per second.
  create(which, rate) {
    const voice = this.voice(which);
    if (!voice) throw new Error(`no voice ${which}`);
    const handle = this.x.movra_new(voice.index, rate);
    if (!handle) throw new Error(`cannot create ${voice.name}`);
    return new Instance(this, voice, handle);
  }
}

// One processor and its vectors in the module's memory: inputs[k] and
// output are views of `capacity` samples each.
class Instance {
  constructor(movra, voice, handle) {
    const x = movra.x;
    this.x = x;
    this.voice = voice;
    this.handle = handle;
    const buffer = x.memory.buffer;
    this.inputs = voice.inlets.map(
      (inlet) => new Float32Array(buffer, x.movra_input(handle, inlet.index), movra.capacity),
    );
    this.output = new Float32Array(buffer, x.movra_output(handle), movra.capacity);
  }

  // Runs the processor over samples offset .. offset + count - 1 of the vectors.
  compute(offset, count) {
    this.x.movra_compute(this.handle, offset, count);
  }

  // The voice's state as a new instance's.
  restart() {
    this.x.movra_restart(this.handle);
  }

  // Inlet k's source for fill: a parsed source (sources.js).
  setSource(k, source) {
    if (source.kind === "constant") {
      this.x.movra_source_constant(this.handle, k, source.value);
    } else {
      const at = this.x.movra_points(this.handle, source.points.length);
      const points = new Float64Array(this.x.memory.buffer, at, source.points.length * 2);
      source.points.forEach((p, i) => {
        points[2 * i] = p.time;
        points[2 * i + 1] = p.value;
      });
      this.x.movra_source_breakpoints(this.handle, k);
    }
  }

  // Writes samples start .. start + count - 1 of every source into the inputs.
  fill(start, count) {
    this.x.movra_fill(this.handle, start, count);
  }

  delete() {
    this.x.movra_delete(this.handle);
    this.handle = 0;
  }
}
