/*
 * Turns a loaded map into the text and pictures of a Tiled project, all in memory. Slots are first
 * matched to distinct files, each giving one tile set; then the cells that resolve to no block are
 * gathered as pairs and numbered. That numbering must be finished before the layer is written,
 * because the ids of those cells are built from it. The XML is put together by string
 * concatenation, with small helpers that write one property a line and escape its value.
 */
#include "export/tiled.h"

#include <strings.h>

#include <cctype>
#include <map>
#include <utility>

namespace {

// Works in a single pass over the input, so the ampersands it writes itself are not escaped again.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  return out;
}

// A null type leaves the attribute out. Only the value is escaped: name and type go in as given
// and must already be fit for XML.
std::string property(const std::string& name, const char* type, const std::string& value,
                     const std::string& indent) {
  std::string line = indent + "<property name=\"" + name + "\"";
  if (type) line += std::string(" type=\"") + type + "\"";
  return line + " value=\"" + escaped(value) + "\"/>\n";
}

std::string int_property(const std::string& name, long value, const std::string& indent) {
  return property(name, "int", std::to_string(value), indent);
}

std::string bool_property(const std::string& name, bool value, const std::string& indent) {
  return property(name, "bool", value ? "true" : "false", indent);
}

// Two digits a byte, high half first, so the byte 0xA3 becomes "a3" and the text is twice count
// long.
std::string hex(const unsigned char* bytes, int count) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (int k = 0; k < count; ++k) {
    text += digits[bytes[k] >> 4];
    text += digits[bytes[k] & 15];
  }
  return text;
}

// The file's name without folders and extension, in lower case: the part
// the output files are named after.
std::string base_name(const std::string& path) {
  std::size_t start = path.find_last_of("\\/:");
  start = start == std::string::npos ? 0 : start + 1;
  // Cuts at the first dot after the folders, so "A.B.TWV" gives "a". Without a dot the count is
  // huge and substr stops at the end of the path.
  std::string base = path.substr(start, path.find('.', start) - start);
  for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return base;
}

// A table path as the file it names: drive C: is the world folder and
// every path starts at its root, so "C:\\TILES\\A.TWV" and "tiles/a.twv"
// are one file.
std::string file_key(const std::string& path) {
  std::string key = path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
  for (char& c : key) c = c == '\\' ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A path that is empty or all slashes finds no other character; erase then gets npos and leaves
  // an empty key.
  key.erase(0, key.find_first_not_of('/'));
  return key;
}

// Every bit of the info byte that has a name of its own; "otherbits"
// keeps the rest, so no bit of the file is lost.
constexpr int NAMED_BITS = TILED_NAMED_BITS;

// The numbers are written even when the flag they belong to is off, so a jump target or event
// number left in an unflagged block survives the export.
std::string block_properties(const tileweaveblock& b) {
  const std::string in = "   ";
  std::string text = "  <properties>\n";
  text += bool_property("impassable", b.infobyte & IMPASSABLE_BIT, in);
  text += bool_property("localjump", b.infobyte & LOCALJUMP_BIT, in);
  text += int_property("jumpx", b.jumpx, in);
  text += int_property("jumpy", b.jumpy, in);
  text += bool_property("farjump", b.infobyte & FARJUMP_BIT, in);
  text += int_property("farjumpnum", b.farjmpnum, in);
  text += bool_property("monster", b.infobyte & MONSTER_BIT, in);
  text += int_property("monsterdomain", b.monsterdomain, in);
  text += bool_property("event", b.infobyte & SPECIALEVENT_BIT, in);
  text += int_property("eventnum", b.eventnum, in);
  text += property("reserved", "string", hex(b.reserved, sizeof b.reserved), in);
  // Written only when such a bit is set, so a block without this property has none of them.
  if (b.infobyte & ~NAMED_BITS) text += int_property("otherbits", b.infobyte & ~NAMED_BITS, in);
  return text + "  </properties>\n";
}

std::string tileset_head(const std::string& name, int count, const rgb_picture& picture,
                         const std::string& png_name, const std::string& properties) {
  // Taken from the finished picture, since the grid narrows itself to the number of blocks: a set
  // of 7 gives a picture 168 pixels wide and 7 columns, not 10. This relies on the sheet being
  // drawn at scale 1.
  const int columns = picture.width / TWVBLOCKWIDTH;
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<tileset version=\"1.10\" name=\"" +
         escaped(name) + "\" tilewidth=\"" + std::to_string(TWVBLOCKWIDTH) + "\" tileheight=\"" +
         std::to_string(TWVBLOCKHEIGHT) + "\" tilecount=\"" + std::to_string(count) + "\" columns=\"" +
         std::to_string(columns) + "\">\n" + properties + " <image source=\"" + escaped(png_name) +
         "\" width=\"" + std::to_string(picture.width) + "\" height=\"" + std::to_string(picture.height) +
         "\"/>\n";
}

tiled_tileset set_file(const tileweave& set, const std::string& stem, const std::string& path, int slot,
                       int serial, const rgb_registers& colours) {
  tiled_tileset out;
  out.tsx_name = stem + ".tsx";
  out.png_name = stem + ".png";
  out.picture = tileset_sheet(set, colours, TILED_SHEET_COLUMNS);
  out.tsx = tileset_head(base_name(path), set.getnumofblocks(), out.picture, out.png_name,
                         " <properties>\n" + int_property(TILED_PROP_SLOT, slot, "  ") +
                             property(TILED_PROP_FILE, "string", path, "  ") +
                             int_property(TILED_PROP_SERIAL, serial, "  ") + " </properties>\n");
  // Tile ids are the block numbers, which is what lets a cell's global id be first gid plus block.
  for (int n = 0; n < set.getnumofblocks(); ++n)
    out.tsx +=
        " <tile id=\"" + std::to_string(n) + "\">\n" + block_properties(set.getblocks()[n]) + " </tile>\n";
  out.tsx += "</tileset>\n";
  return out;
}

using missing_pair = std::pair<int, int>;  // tile set index, block

tiled_tileset missing_file(const std::vector<missing_pair>& pairs, const std::string& stem,
                           const rgb_registers& colours) {
  tiled_tileset out;
  out.tsx_name = stem + ".tsx";
  out.png_name = stem + ".png";
  // Each tile shows the same pattern; only the two properties written below tell them apart.
  const std::vector<block_pixels> pictures(pairs.size(), missingblockpicture());
  out.picture = block_grid(pictures, TILED_SHEET_COLUMNS, colours);
  out.tsx =
      tileset_head(TILED_MISSING_SET_NAME, static_cast<int>(pairs.size()), out.picture, out.png_name,
                   " <properties>\n" + bool_property(TILED_PROP_MISSING, true, "  ") + " </properties>\n");
  // Tile n must describe pairs[n], because the caller numbers the cells' ids by position in that
  // list.
  for (std::size_t n = 0; n < pairs.size(); ++n)
    out.tsx += " <tile id=\"" + std::to_string(n) + "\">\n  <properties>\n" +
               int_property("tileset", pairs[n].first, "   ") +
               int_property("block", pairs[n].second, "   ") + "  </properties>\n </tile>\n";
  out.tsx += "</tileset>\n";
  return out;
}

std::string map_properties(const mapweave& map) {
  const std::string in = "  ";
  const mwvheader& h = map.header;
  std::string text = " <properties>\n";
  text += int_property("palette", h.palette_serial_num, in);
  // Gives each slot its own numbered property, "tileset0", "tileset1" and so on, so slots that
  // share one file still keep their serials.
  for (int k = 0; k < map.getnum_of_tileweaves(); ++k)
    text += int_property("tileset" + std::to_string(k), map.tileweave_serial_num[k], in);
  text += int_property("above", h.topborder, in);
  text += int_property("below", h.bottomborder, in);
  text += int_property("left", h.leftborder, in);
  text += int_property("right", h.rightborder, in);
  text += property("reserved", "string", hex(h.reserved, sizeof h.reserved), in);
  return text + " </properties>\n";
}

}  // namespace

tiled_export export_to_tiled(const mapweave& map, const std::string& name,
                             const std::vector<std::string>& set_files, const rgb_registers& colours) {
  tiled_export out;
  out.tmx_name = name + ".tmx";
  // The cap keeps slot ids below those of the missing cells: the last slot's range ends at 256 *
  // MAXTWVS, one short of tiled_missing_firstgid().
  const int slots = map.getnum_of_tileweaves() < MAXTWVS ? map.getnum_of_tileweaves() : MAXTWVS;

  // One .tsx a file; two files of the same name in different folders
  // get their slot number after it.
  std::vector<int> file_of_slot(slots, -1);
  std::map<std::string, int> stems;
  std::vector<std::string> paths;
  for (int k = 0; k < slots; ++k) {
    // Read without a bounds check, so set_files needs an entry for each exported slot.
    const std::string& path = set_files[k];
    for (std::size_t f = 0; f < paths.size(); ++f)
      if (file_key(paths[f]) == file_key(path)) file_of_slot[k] = static_cast<int>(f);
    // A slot whose file was met earlier shares that file's tile set and adds nothing to the
    // output.
    if (file_of_slot[k] >= 0) continue;
    std::string stem = name + "-" + base_name(path);
    // With name "w", a second file A.TWV met at slot 2 becomes "w-a-2" next to "w-a".
    if (stems.count(stem)) stem += "-" + std::to_string(k);
    stems[stem] = k;
    // Must be taken before the push: paths and out.tilesets grow together, so this one index
    // serves both.
    file_of_slot[k] = static_cast<int>(paths.size());
    paths.push_back(path);
    out.tilesets.push_back(set_file(map.bitdata[k], stem, path, k, map.tileweave_serial_num[k], colours));
  }

  // The map keeps each pair once, however many cells hold it. Its order, by index and then block,
  // sets the tile numbers: pairs (0, 200) and (3, 5) become tiles 0 and 1.
  std::map<missing_pair, int> missing;
  for (int cell = 0; cell < map.getcellcount(); ++cell)
    if (cell_picture(map, cell) == missingblockpicture())
      missing.emplace(missing_pair{map.gettileweave_data(cell), map.getblock_data(cell)}, 0);
  std::vector<missing_pair> pairs;
  for (auto& entry : missing) {
    entry.second = static_cast<int>(pairs.size());
    pairs.push_back(entry.first);
  }

  out.tmx =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" +
      std::to_string(map.getwidth()) + "\" height=\"" + std::to_string(map.getheight()) + "\" tilewidth=\"" +
      std::to_string(TWVBLOCKWIDTH) + "\" tileheight=\"" + std::to_string(TWVBLOCKHEIGHT) +
      "\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n";
  out.tmx += map_properties(map);
  // One entry a slot even when files are shared, so the same .tsx may be listed under several
  // first gids and a cell's id still tells its slot.
  for (int k = 0; k < slots; ++k)
    out.tmx += " <tileset firstgid=\"" + std::to_string(1 + TILED_SLOT_GIDS * k) + "\" source=\"" +
               escaped(out.tilesets[file_of_slot[k]].tsx_name) + "\"/>\n";
  if (!pairs.empty()) {
    // A tile set file may itself be called MISSING: the cells' own set
    // then takes another name rather than writing over that set's files.
    std::string stem = name + "-missing";
    // Compares without regard to case, so names that differ only in case count as the same file.
    const auto taken = [&stems](const std::string& s) {
      for (const auto& used : stems)
        if (strcasecmp(used.first.c_str(), s.c_str()) == 0) return true;
      return false;
    };
    while (taken(stem)) stem += "-cells";
    // Appended after the slots' entries are written, so the indices in file_of_slot stay valid and
    // back() is this set.
    out.tilesets.push_back(missing_file(pairs, stem, colours));
    out.tmx += " <tileset firstgid=\"" + std::to_string(tiled_missing_firstgid()) + "\" source=\"" +
               escaped(out.tilesets.back().tsx_name) + "\"/>\n";
  }
  out.tmx += " <layer id=\"1\" name=\"cells\" width=\"" + std::to_string(map.getwidth()) + "\" height=\"" +
             std::to_string(map.getheight()) + "\">\n  <data encoding=\"csv\">\n";
  for (int cell = 0; cell < map.getcellcount(); ++cell) {
    // Compares pointers, not pixels: a real block drawn just like the pattern still counts as a
    // block.
    const bool refers = cell_picture(map, cell) != missingblockpicture();
    // Block 17 of slot 2 gets 1 + 512 + 17 = 530. The lookup in missing finds its pair, as the
    // earlier pass used the same test on the same cells.
    const long gid =
        refers ? 1L + TILED_SLOT_GIDS * map.gettileweave_data(cell) + map.getblock_data(cell)
               : tiled_missing_firstgid() + missing[{map.gettileweave_data(cell), map.getblock_data(cell)}];
    out.tmx += std::to_string(gid);
    const bool last = cell + 1 == map.getcellcount();
    if (!last) out.tmx += ',';
    // The comma stays at the end of each row but the last, so the line breaks only lay the list
    // out by map rows.
    if ((cell + 1) % map.getwidth() == 0 || last) out.tmx += '\n';
  }
  out.tmx += "  </data>\n </layer>\n</map>\n";
  return out;
}
