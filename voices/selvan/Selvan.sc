// A two-operator FM voice: a sine modulator, scaled by a depth in Hz, is
// added to a sine carrier's frequency. Its eleven inputs are the voice's
// inputs in order: the carrier frequency is freq * freqscale + freqoffset,
// the amplitude amp * ampscale, the modulator frequency
// modfreq * modscale + (modoffset + modoffset2), the depth depth * depthscale.
// Any input may be audio rate, control rate or a number; a control-rate input
// holds its value through each block.
Selvan : UGen {
	*ar { |freq = 440.0, freqscale = 1.0, freqoffset = 0.0, amp = 0.1, ampscale = 1.0,
		modfreq = 220.0, modscale = 1.0, modoffset = 0.0, modoffset2 = 0.0,
		depth = 0.0, depthscale = 1.0, mul = 1.0, add = 0.0|
		^this.multiNew('audio', freq, freqscale, freqoffset, amp, ampscale,
			modfreq, modscale, modoffset, modoffset2, depth, depthscale).madd(mul, add)
	}

	checkInputs {
		inputs.do { |input, i|
			if(input.rate == \demand) {
				^"input % is demand rate; Selvan takes audio rate, control rate or numbers"
				.format(i)
			}
		};
		^this.checkValidInputs
	}
}
