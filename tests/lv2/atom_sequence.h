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
    const uint8_t msg[3] = {status, data1, data2};
    addRaw(frame, midi_, msg, 3);
  }

  // Any event: a MIDI message of any length, or an atom of another type.
  void addRaw(int64_t frame, LV2_URID type, const uint8_t* body, uint32_t size) {
    auto* seq = get();
    // The event goes after the padded sequence so far (its size counts from
    // the body, which follows the atom header).
    uint8_t* at = reinterpret_cast<uint8_t*>(storage_.data()) + sizeof(LV2_Atom) +
                  lv2_atom_pad_size(seq->atom.size);
    LV2_Atom_Event ev{};
    ev.time.frames = frame;
    ev.body.type = type;
    ev.body.size = size;
    std::memcpy(at, &ev, sizeof ev);
    if (size) std::memcpy(at + sizeof ev, body, size);
    seq->atom.size =
        lv2_atom_pad_size(seq->atom.size) + sizeof(LV2_Atom_Event) + lv2_atom_pad_size(size);
  }

  LV2_Atom_Sequence* get() { return reinterpret_cast<LV2_Atom_Sequence*>(storage_.data()); }

 private:
  LV2_URID sequence_;
  LV2_URID midi_;
  std::vector<uint64_t> storage_;  // 8-byte aligned, as atoms need
};
