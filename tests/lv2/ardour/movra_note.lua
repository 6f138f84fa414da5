ardour {
  ["type"] = "dsp",
  name = "movra test note",
  category = "Utility",
  license = "MIT",
  author = "movra",
  description = "Plays A4 (note 69, velocity 100) at every whole second while the transport rolls."
}

function dsp_ioconfig ()
  return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_run (_, _, n_samples)
  if not Session:transport_rolling () then return end
  local rate = Session:nominal_sample_rate ()
  local pos = Session:transport_sample ()
  local n = 1
  for t = math.ceil (pos / rate) * rate, pos + n_samples - 1, rate do
    midiout[n] = { time = t - pos + 1, data = { 0x90, 69, 100 } }
    n = n + 1
  end
end
