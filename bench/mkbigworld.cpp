// mkbigworld <folder>: the largest world the tables allow, for measuring
// the command line at a studio's scale: 40 maps of 255 x 255 cells, each
// with eight tile sets, 40 tile sets of 255 blocks and 40 palettes. The
// pictures are the sample world's, so that they compress as drawn tiles
// do: a terrain or village block, and past the sample's blocks the same
// pictures with their colours moved along the palette. The maps are the
// sample island laid side by side from a different corner each, one cell
// in ten another block of its set.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/files/binio.h"
#include "model/files/config.h"
#include "model/files/errors.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "model/tileset/twv.h"
#include "platform/dosfs.h"
#include "platform/hostfiles.h"
#include "platform/scripted.h"
#include "tools/world.h"
#include "tools/worldart.h"
#include "tools/worldmaps.h"

namespace {

constexpr int COUNT = MAX_SERIAL_ENTRIES;
constexpr int SIDE = 255;
constexpr int BLOCKS = TWVMAXBLOCKS - 1;

std::string numbered(const char* folder, int n, const char* extension) {
  char name[64];
  std::snprintf(name, sizeof name, "%s\\B%02d.%s", folder, n, extension);
  return name;
}

// A register of the world's palette moved by shift along its run.
unsigned char moved(unsigned char reg, int shift) {
  const int first = worldart::FIRST_REGISTER;
  const int count = worldart::REGISTER_COUNT;
  if (reg < first || reg >= first + count) return reg;
  return static_cast<unsigned char>(first + (reg - first + shift) % count);
}

std::vector<tileweaveblock> blocks_of(const std::vector<tileweaveblock>& sample, int serial) {
  std::vector<tileweaveblock> blocks(BLOCKS);
  const int n = static_cast<int>(sample.size());
  for (int b = 0; b < BLOCKS; ++b) {
    blocks[b] = sample[b % n];
    const int shift = (b / n) * 7 + serial * 3;
    if (shift == 0) continue;
    for (unsigned char& p : blocks[b].bitmap) p = moved(p, shift);
  }
  return blocks;
}

bool save_tileset(const std::string& path, const std::vector<tileweaveblock>& blocks) {
  tileweave set;
  if (set.resizeblocks(static_cast<int>(blocks.size())) != NO_ERROR) return false;
  for (std::size_t b = 0; b < blocks.size(); ++b) set.getblocks()[b] = blocks[b];
  return set.save(path.c_str()).code == NO_ERROR;
}

// Map m's slot k is tile set 2m + k (of the 40): even serials are terrain
// sets, odd ones village sets, as the island's slots 0 and 1 are.
bool save_map(const std::string& path, int m, const worldmaps::world_map& island) {
  mapweave map;
  if (map.resizecells(SIDE, SIDE) != NO_ERROR) return false;
  map.header.palette_serial_num = static_cast<unsigned char>(m);
  map.header.num_of_tileweaves = MAXTWVS;
  for (int k = 0; k < MAXTWVS; ++k)
    map.tileweave_serial_num[k] = static_cast<unsigned char>((2 * m + k) % COUNT);
  unsigned seed = 12345u + static_cast<unsigned>(m);
  for (int y = 0; y < SIDE; ++y)
    for (int x = 0; x < SIDE; ++x) {
      const worldmaps::cell& c = island.at((x + 13 * m) % island.width, (y + 7 * m) % island.height);
      // The quarter of the map picks which pair of slots the cell uses.
      const int pair = (x * 2 / SIDE) + 2 * (y * 2 / SIDE);
      const int i = y * SIDE + x;
      seed = seed * 1103515245u + 12345u;
      const bool other = (seed >> 16) % 10 == 0;
      map.gettileweave_data()[i] = static_cast<unsigned char>(c.set + 2 * pair);
      map.getblock_data()[i] = other ? static_cast<unsigned char>((seed >> 8) % BLOCKS) : c.block;
    }
  return map.save(path.c_str()).code == NO_ERROR;
}

bool save_table(const char* path, const char* folder, const char* extension) {
  serial_table table;
  for (int n = 0; n < COUNT; ++n) {
    filepath entry;
    entry.setpath(numbered(folder, n, extension).c_str());
    table.setentry(n, entry);
  }
  table.setnum_of_entries(COUNT);
  return table.save(path).code == NO_ERROR;
}

bool copy_palettes() {
  std::FILE* sample = pc::open_to_read(dos::existing_host_path(mkworld::PALETTE));
  if (!sample) return false;
  std::string bytes(1 << 16, '\0');
  bytes.resize(std::fread(&bytes[0], 1, bytes.size(), sample));
  std::fclose(sample);
  if (bytes.empty()) return false;
  for (int n = 0; n < COUNT; ++n) {
    dos::replacement file(numbered("PALETTE", n, "HWV").c_str());
    if (!file.file() || std::fwrite(bytes.data(), 1, bytes.size(), file.file()) != bytes.size() ||
        !file.commit())
      return false;
  }
  return true;
}

// The sample's own maps, tile sets and palette go, and the configuration
// opens the first of the 40 maps: the world holds what its tables name.
bool leave_only_the_tables_files() {
  for (const char* sample :
       {mkworld::ISLAND, mkworld::ISLET, mkworld::TERRAIN, mkworld::VILLAGE, mkworld::PALETTE})
    if (dos::remove(sample) != 0) return false;
  filepath first;
  first.setpath(numbered("MAPS", 0, "MWV").c_str());
  dos::replacement file(mkworld::CONFIGURATION);
  if (!file.file()) return false;
  binwriter out(file.file());
  out.bytes(first.getbytes(), CONFIG_FILE_SIZE);
  return out.finish() && file.commit();
}

std::string make_big_world() {
  const worldmaps::world sample = worldmaps::build_world();
  for (int n = 0; n < COUNT; ++n) {
    const auto& base = n % 2 == 0 ? sample.terrain.blocks : sample.village;
    if (!save_tileset(numbered("TILES", n, "TWV"), blocks_of(base, n))) return "cannot write a tile set";
    if (!save_map(numbered("MAPS", n, "MWV"), n, sample.island)) return "cannot write a map";
  }
  if (!copy_palettes()) return "cannot write the palettes";
  if (!save_table(mkworld::MAP_TABLE, "MAPS", "MWV") || !save_table(mkworld::TILESET_TABLE, "TILES", "TWV") ||
      !save_table(mkworld::PALETTE_TABLE, "PALETTE", "HWV"))
    return "cannot write the tables";
  if (!leave_only_the_tables_files()) return "cannot take the sample's own files away";
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkbigworld <folder>\n");
    return EXIT_FAILURE;
  }
  pc::scripted_machine quiet;
  quiet.type("    ");
  pc::use_machine(&quiet);
  // The sample world first, for its font, its palette's colours and its
  // folders; its tables are then written over with the 40 entries each.
  std::string error = mkworld::make_world(argv[1]);
  if (error.empty()) error = make_big_world();
  pc::use_machine(nullptr);
  if (!error.empty()) {
    std::fprintf(stderr, "mkbigworld: %s\n", error.c_str());
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
