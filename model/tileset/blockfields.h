// The game attributes of a block, field by field: the one list of which
// fields there are, which bit of the info byte each flag is, and what
// each field is called where the program names it. The "Block
// Attributes" dialog, the Tiled export's tile properties and the import
// reading them back, `info` of a tile set and the map editor's marks all
// take their fields from here, so that a field added or renamed here is
// added or renamed everywhere at once.
#ifndef TILESET_BLOCKFIELDS_H
#define TILESET_BLOCKFIELDS_H

#include <cstdint>

#include "model/tileset/twv.h"

// The fields in the order of BLOCK_FIELDS, which is the order of the tile
// properties in Tiled's files.
enum block_field_id {
  BLOCK_IMPASSABLE,
  BLOCK_LOCALJUMP,
  BLOCK_JUMPX,
  BLOCK_JUMPY,
  BLOCK_FARJUMP,
  BLOCK_FARJUMPNUM,
  BLOCK_MONSTER,
  BLOCK_MONSTERDOMAIN,
  BLOCK_EVENT,
  BLOCK_EVENTNUM,
  BLOCK_RESERVED,
  BLOCK_OTHERBITS,
  BLOCK_FIELD_COUNT
};

struct block_field {
  // A bit of the info byte, a byte, a word, the reserved bytes, or the
  // bits of the info byte that no flag names.
  enum kind_of { flag, byte, word, reserved, otherbits };
  block_field_id id;
  kind_of kind;
  const char* key;    // its tile property in Tiled's files
  const char* words;  // a flag as info counts it; null for the other fields
  const char* label;  // its check box or prompt in the dialog; null for none
  int bit = 0;
  std::uint8_t tileweaveblock::*u8 = nullptr;
  std::uint16_t tileweaveblock::*u16 = nullptr;
};

inline constexpr block_field BLOCK_FIELDS[BLOCK_FIELD_COUNT] = {
    {BLOCK_IMPASSABLE, block_field::flag, "impassable", "impassable", "Impassable", IMPASSABLE_BIT},
    {BLOCK_LOCALJUMP, block_field::flag, "localjump", "local jump", "Local Jump", LOCALJUMP_BIT},
    {BLOCK_JUMPX, block_field::byte, "jumpx", nullptr, "Jump X:", 0, &tileweaveblock::jumpx},
    {BLOCK_JUMPY, block_field::byte, "jumpy", nullptr, "Jump Y:", 0, &tileweaveblock::jumpy},
    {BLOCK_FARJUMP, block_field::flag, "farjump", "far jump", "Far Jump", FARJUMP_BIT},
    {BLOCK_FARJUMPNUM, block_field::word, "farjumpnum", nullptr, "Jump #:", 0, nullptr,
     &tileweaveblock::farjmpnum},
    {BLOCK_MONSTER, block_field::flag, "monster", "monster", "Monsters", MONSTER_BIT},
    {BLOCK_MONSTERDOMAIN, block_field::word, "monsterdomain", nullptr, "Domain:", 0, nullptr,
     &tileweaveblock::monsterdomain},
    {BLOCK_EVENT, block_field::flag, "event", "event", "Special Event", SPECIALEVENT_BIT},
    {BLOCK_EVENTNUM, block_field::word, "eventnum", nullptr, "Event #:", 0, nullptr,
     &tileweaveblock::eventnum},
    {BLOCK_RESERVED, block_field::reserved, "reserved", nullptr, nullptr},
    {BLOCK_OTHERBITS, block_field::otherbits, "otherbits", nullptr, nullptr},
};

constexpr bool block_fields_in_order() {
  for (int k = 0; k < BLOCK_FIELD_COUNT; ++k)
    if (BLOCK_FIELDS[k].id != k) return false;
  return true;
}
static_assert(block_fields_in_order(), "BLOCK_FIELDS[id] is the field id");

constexpr const block_field& block_field_of(block_field_id id) { return BLOCK_FIELDS[id]; }

constexpr int block_named_bits() {
  int bits = 0;
  for (const block_field& f : BLOCK_FIELDS)
    if (f.kind == block_field::flag) bits |= f.bit;
  return bits;
}
// The info byte's bits that a flag names, and the rest, which are kept
// as they are but have no name of their own.
inline constexpr int BLOCK_NAMED_BITS = block_named_bits();
inline constexpr int BLOCK_OTHER_BITS = 0xFF & ~BLOCK_NAMED_BITS;

// A flag (0 or 1), a byte, a word or the unnamed bits as a number; the
// reserved bytes are no number (0).
constexpr int block_field_value(const tileweaveblock& b, const block_field& f) {
  switch (f.kind) {
    case block_field::flag: return (b.infobyte & f.bit) != 0;
    case block_field::byte: return b.*f.u8;
    case block_field::word: return b.*f.u16;
    case block_field::otherbits: return b.infobyte & BLOCK_OTHER_BITS;
    case block_field::reserved: break;
  }
  return 0;
}

// Sets a flag (any value but 0 sets it), a byte or a word (cut to its
// width), or the unnamed bits (the named ones kept); every other bit and
// field stays. The reserved bytes are not set this way.
inline void set_block_field_value(tileweaveblock& b, const block_field& f, long value) {
  switch (f.kind) {
    case block_field::flag:
      b.infobyte = static_cast<std::uint8_t>(value != 0 ? b.infobyte | f.bit : b.infobyte & ~f.bit);
      return;
    case block_field::byte: b.*f.u8 = static_cast<std::uint8_t>(value); return;
    case block_field::word: b.*f.u16 = static_cast<std::uint16_t>(value); return;
    case block_field::otherbits:
      b.infobyte = static_cast<std::uint8_t>((b.infobyte & ~BLOCK_OTHER_BITS) | (value & BLOCK_OTHER_BITS));
      return;
    case block_field::reserved: return;
  }
}

#endif
