// What an inlet receives during a render, as `movra render --in K=SOURCE`
// takes it: a number held throughout, or breakpoints "T:V,T:V,..." (T in
// seconds, non-decreasing; equal times make a step). The same rules as the
// command's parser, so that a text means the same in both; files (@FILE)
// are the one form the page has no use for.

// A decimal number as the command reads it: blanks around it, a leading
// "+", no hexadecimal, no infinity; finite.
function finite(text) {
  let s = String(text).trim();
  if (s.startsWith("+")) s = s.slice(1);
  if (!/^-?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/.test(s)) return undefined;
  const v = Number(s);
  // The command's reader refuses what overflows or underflows a double.
  if (!Number.isFinite(v) || (v !== 0 && Math.abs(v) < 2.2250738585072014e-308)) return undefined;
  return v;
}

// A finite number that stays finite as a 32-bit float.
function sampleValue(text) {
  const v = finite(text);
  return v !== undefined && Number.isFinite(Math.fround(v)) ? v : undefined;
}

const quoted = (s) => `'${s}'`;

// { kind: "constant", value } or { kind: "breakpoints", points: [{time, value}] };
// throws an Error naming what is wrong.
export function parseSource(source) {
  if (typeof source === "number") {
    if (!Number.isFinite(source) || !Number.isFinite(Math.fround(source)))
      throw new Error(`${source} is not a number that fits a 32-bit float`);
    return { kind: "constant", value: source };
  }
  const text = String(source);
  const s = text.trim();
  if (s === "") throw new Error("empty source");
  if (s.startsWith("@")) throw new Error(`${quoted(s)}: the page takes no files, only numbers and breakpoints`);
  if (s.includes(":") || s.includes(",")) return parseBreakpoints(s);
  const v = sampleValue(s);
  if (v === undefined) throw new Error(`${quoted(s)} is not a number that fits a 32-bit float`);
  return { kind: "constant", value: v };
}

function parseBreakpoints(text) {
  const points = [];
  for (const item of text.split(",")) {
    const trimmed = item.trim();
    if (trimmed === "") throw new Error(`empty breakpoint in ${quoted(text)}`);
    const colon = item.indexOf(":");
    if (colon < 0) throw new Error(`breakpoint ${quoted(trimmed)} is not TIME:VALUE`);
    const timeText = item.slice(0, colon);
    const valueText = item.slice(colon + 1);
    const time = finite(timeText);
    if (time === undefined)
      throw new Error(`breakpoint ${quoted(trimmed)}: time ${quoted(timeText.trim())} is not a number`);
    const value = sampleValue(valueText);
    if (value === undefined)
      throw new Error(
        `breakpoint ${quoted(trimmed)}: value ${quoted(valueText.trim())} is not a number that fits a 32-bit float`,
      );
    if (points.length && time < points[points.length - 1].time)
      throw new Error(`breakpoint ${quoted(trimmed)} comes before the time of the one before it`);
    points.push({ time, value });
  }
  return { kind: "breakpoints", points };
}

// The length of a render in samples, as the command computes it from
// --seconds (rounded to the nearest sample) or --samples.
export function renderLength({ rate, seconds, samples }) {
  if ((seconds === undefined) === (samples === undefined))
    throw new Error("give the length with exactly one of seconds and samples");
  if (samples !== undefined) {
    if (!Number.isInteger(samples) || samples < 1) throw new Error(`samples ${samples} is not a whole number from 1`);
    return samples;
  }
  if (!(seconds > 0) || !Number.isFinite(seconds)) throw new Error(`seconds ${seconds} is not a number above 0`);
  const n = Math.round(seconds * rate);
  if (n < 1) throw new Error(`seconds ${seconds} is less than one sample at ${rate} Hz`);
  return n;
}
