// An atom sequence of MIDI events for a plugin's event input.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <vector>

class MidiSequence {
 public:
  explicit MidiSequence(LV2_URID sequenceType, LV2_URID midiType)
      : sequence_(sequenceType), midi_(midiType), storage_(1024) {
    clear();
  }

  void clear() {
    auto* seq = get();
    seq->atom.type = sequence_;
    seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
    seq->body.unit = 0;
    seq->body.pad = 0;
  }

  void add(int64_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
    auto* seq = get();
    auto* ev = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(&seq->body) +
                                                 lv2_atom_pad_size(seq->atom.size));
    ev->time.frames = frame;
    ev->body.type = midi_;
    ev->body.size = 3;
    const uint8_t msg[3] = {status, data1, data2};
    std::memcpy(ev + 1, msg, 3);
    seq->atom.size = lv2_atom_pad_size(seq->atom.size) + sizeof(LV2_Atom_Event) + 8;
  }

  LV2_Atom_Sequence* get() { return reinterpret_cast<LV2_Atom_Sequence*>(storage_.data()); }

 private:
  LV2_URID sequence_;
  LV2_URID midi_;
  std::vector<uint64_t> storage_;  // 8-byte aligned, as atoms need
};
