// An FM voice that plays notes. The amplitude and the modulation index each
// follow one of nine envelope shapes (ampshape, indexshape: 0 to 8) over dur
// samples; while reset is 1 the note is held at its start, and it runs from
// the first sample at 0, fading in over 100 samples. The carrier frequency is
// freq * freqscale, the modulator's ratio times that, and the index moves
// from indexlow to indexhigh as its envelope goes from 0 to 1. The UGen's
// eleventh input is not read by the voice and is always 0 here. Any input
// may be audio rate, control rate or a number; a control-rate input holds its
// value through each block.
Korvid : UGen {
	*ar { |reset = 0, dur, amp = 0.1, freq = 440.0, freqscale = 1.0, indexhigh = 4.0,
		indexlow = 0.5, ratio = 2.0, ampshape = 4, indexshape = 4, mul = 1.0, add = 0.0|
		// The envelopes take one second unless told otherwise.
		dur = dur ?? { SampleRate.ir };
		^this.multiNew('audio', reset, dur, amp, freq, freqscale, indexhigh, indexlow,
			ratio, ampshape, indexshape, 0).madd(mul, add)
	}

	checkInputs {
		inputs.do { |input, i|
			if(input.rate == \demand) {
				^"input % is demand rate; Korvid takes audio rate, control rate or numbers"
				.format(i)
			}
		};
		^this.checkValidInputs
	}
}
