/*
 * Mapweave maps in Tiled: File > Open reads a .MWV map of a Mapweave world,
 * and saving writes the .MWV the game reads. The files are read and
 * written by the mapweave program (`mapweave export` and `mapweave import`);
 * this file only passes the map between it and Tiled.
 *
 * Installed with the program as <prefix>/share/mapweave/tiled/mapweave.js,
 * and linked into Tiled's extensions folder by `mapweave tiled-extension
 * --install`. The program it runs is the one installed beside it, else the
 * one on PATH.
 */
(function () {
  var PROGRAM_NAME = "mapweave";
  var INSTALLED_AS = "/share/mapweave/tiled/mapweave.js";
  var WRITE_TILESETS = "mapweave.write-tilesets";
  var CACHE_MARK = "/mapweave/tiled/";
  // The export as read, kept in the cache: the base a save from Tiled is
  // merged against, so that what changed meanwhile in the world is kept.
  var BASE_FOLDER = "base";
  var SAVED_NAME = "saved.tmx";

  function isProgram(path) {
    return new Process().exec("test", ["-f", path, "-a", "-x", path], false) === 0;
  }

  // Where this file lies once the link to it is followed: when that is
  // <prefix>/share/mapweave/tiled/mapweave.js, the program installed with
  // it is <prefix>/bin/mapweave (a build folder keeps it at <build>/mapweave).
  function programBeside() {
    var process = new Process();
    if (process.exec("readlink", ["-f", tiled.extensionsPath + "/mapweave.js"], false) !== 0) return null;
    var file = process.readStdOut().trim();
    if (file.length <= INSTALLED_AS.length || file.slice(-INSTALLED_AS.length) !== INSTALLED_AS) return null;
    var prefix = file.slice(0, -INSTALLED_AS.length);
    var candidates = [prefix + "/bin/" + PROGRAM_NAME, prefix + "/" + PROGRAM_NAME];
    for (var k = 0; k < candidates.length; ++k)
      if (isProgram(candidates[k])) return candidates[k];
    return null;
  }

  var program = programBeside() || PROGRAM_NAME;

  // What the program says while it goes on (a property of no meaning to
  // the file, a block whose attributes were written): in Tiled's issues
  // and on the terminal.
  function warned(lines) {
    for (var k = 0; k < lines.length; ++k) {
      console.warn(lines[k]);
      if (typeof tiled.warn === "function") tiled.warn("Mapweave: " + lines[k]);
    }
  }

  // Runs the program; its standard output, or throws with what it said,
  // the problem before the warnings. Paths in the cache are left out of
  // what it said: they are the extension's, not the user's; and so is the
  // subject's name before a problem, as the message it goes into already
  // names the file.
  // A line without the cache's files: "CACHE/saved.tmx: " before a
  // problem goes (the map it stands for is named already), and any other
  // file of the cache is given by its name alone.
  function withoutCache(line, cache) {
    var saved = cache + "/" + SAVED_NAME + ": ";
    if (line.indexOf(saved) === 0) line = line.slice(saved.length);
    return line.split(cache + "/").join("");
  }

  function run(args, cache, subject) {
    var process = new Process();
    var status = process.exec(program, args, false);
    if (status < 0)
      throw new Error("the program '" + program + "' cannot be run (it is neither beside this " +
                      "extension nor on PATH): install Mapweave, or put mapweave on PATH");
    var out = process.readStdOut();
    var said = process.readStdErr().trim();
    var lines = said ? said.split("\n") : [];
    if (cache) lines = lines.map(function (line) { return withoutCache(line, cache); });
    var warnings = lines.filter(function (line) { return line.indexOf(": Warning: ") >= 0; });
    var problems = lines.filter(function (line) { return line.indexOf(": Warning: ") < 0; });
    if (subject)
      problems = problems.map(function (line) {
        return line.indexOf(subject + ": ") === 0 ? line.slice(subject.length + 2) : line;
      });
    if (status !== 0)
      throw new Error(problems.concat(warnings).join("\n") ||
                      "mapweave " + args.join(" ") + " failed (exit status " + status + ")");
    warned(warnings.concat(problems));
    return out;
  }

  // The map's world folder and the folder its Tiled files are kept in.
  function foldersOf(fileName) {
    var lines = run(["tiled-extension", "--cache-for", fileName]).split("\n");
    return { world: lines[0], cache: lines[1] };
  }

  function emptied(folder) {
    var names = File.directoryEntries(folder, File.Files);
    for (var k = 0; k < names.length; ++k) File.remove(folder + "/" + names[k]);
  }

  // The cache folder made, and emptied of an earlier read's files.
  function freshCache(cache) {
    File.makePath(cache);
    if (cache.indexOf(CACHE_MARK) < 0) return;
    emptied(cache);
    if (File.exists(cache + "/" + BASE_FOLDER)) emptied(cache + "/" + BASE_FOLDER);
  }

  function copied(from, to) {
    if (File.exists(to)) File.remove(to);
    if (!File.copy(from, to)) throw new Error("Tiled could not copy " + from + " to " + to);
  }

  // Every file the export wrote, copied as the base.
  function keepBase(cache) {
    var base = cache + "/" + BASE_FOLDER;
    File.makePath(base);
    var names = File.directoryEntries(cache, File.Files);
    for (var k = 0; k < names.length; ++k) copied(cache + "/" + names[k], base + "/" + names[k]);
  }

  // The base's map, or null when the map was not read through this
  // extension (a Tiled map saved as a map file).
  function baseMap(cache) {
    var base = cache + "/" + BASE_FOLDER;
    if (!File.exists(base)) return null;
    var names = File.directoryEntries(base, File.Files);
    for (var k = 0; k < names.length; ++k)
      if (/\.tmx$/.test(names[k])) return base + "/" + names[k];
    return null;
  }

  // Said on the terminal too, as Tiled run from one shows nothing else.
  function told(text) {
    console.warn(text);
    return text;
  }

  function asked(value) {
    return value === true || String(value).toLowerCase() === "true";
  }

  // Tile sets edited in Tiled but not saved yet: those of the cache are
  // written there, so that the tile properties the import reads are the
  // ones on the screen.
  // The files written, those directly in this map's cache.
  function saveCachedTilesets(map, cache) {
    var tilesets = map.tilesets;
    var written = [];
    for (var k = 0; k < tilesets.length; ++k) {
      var set = tilesets[k];
      if (!set.fileName || set.fileName.indexOf(cache + "/") !== 0) continue;
      var refused = tiled.tilesetFormat("tsx").write(set, set.fileName);
      if (refused) throw new Error("Tiled could not write tile set '" + set.name + "' for the program: " + refused);
      if (set.fileName.indexOf("/", cache.length + 1) < 0) written.push(set.fileName);
    }
    return written;
  }

  // After a save, what Tiled held is what both sides agree on: the next
  // save is merged against it, so that a change undone in Tiled is undone
  // in the file too; tile sets only when they were written. Only while
  // every tile set of the map is one of the cache's: the copy of the map
  // names its tile sets as they lie beside it, so that in the base it
  // names the base's, and a set from elsewhere would be the live file.
  function advanceBase(map, cache, tmx, base, written) {
    var tilesets = map.tilesets;
    for (var k = 0; k < tilesets.length; ++k) {
      var file = tilesets[k].fileName;
      if (!file || file.indexOf(cache + "/") !== 0 || file.indexOf("/", cache.length + 1) >= 0) return;
    }
    copied(tmx, base);
    for (var n = 0; n < written.length; ++n)
      copied(written[n], cache + "/" + BASE_FOLDER + "/" + written[n].slice(cache.length + 1));
  }

  // Tile properties edited in Tiled that a save without the map property
  // leaves out: said as an error in Tiled's Issues, with how to write them.
  function warnUnwritten(map, args, tmx, cache, fileName) {
    var check = args.slice(0, 2).concat(["check", "--tilesets"]);
    var base = baseMap(cache);
    if (base) check = check.concat(["--merge", base]);
    var process = new Process();
    if (process.exec(program, check.concat([tmx]), false) !== 0) return;
    var blocks = process.readStdOut().trim().split("\n").filter(function (line) {
      return line.indexOf(": block ") >= 0;
    });
    if (blocks.length === 0) return;
    var text = "Mapweave: " + fileName + ": the tile properties edited in Tiled are not written (" +
               blocks.join("; ") + "): give the map the property " + WRITE_TILESETS +
               " (true) and save again to write them";
    console.warn(text);
    if (typeof tiled.error === "function") tiled.error(text);
  }

  // The name of a layer the file cannot hold (objects, pictures): saving
  // would lose it, so the map is not saved while it is there. More than one
  // tile layer the program itself refuses.
  function layerFileCannotHold(container) {
    for (var k = 0; k < container.layerCount; ++k) {
      var layer = container.layerAt(k);
      if (layer.isGroupLayer) {
        var inner = layerFileCannotHold(layer);
        if (inner) return inner;
      } else if (!layer.isTileLayer) {
        return layer.name;
      }
    }
    return null;
  }

  // A tile set of the cache saved on its own tab reaches only the cache,
  // which the next opening of the map empties: said so.
  if (tiled.assetSaved && typeof tiled.assetSaved.connect === "function")
    tiled.assetSaved.connect(function (asset) {
      if (!asset || !asset.isTileset || !asset.fileName || asset.fileName.indexOf(CACHE_MARK) < 0) return;
      warned([asset.fileName.slice(asset.fileName.lastIndexOf("/") + 1) + " is written to the world only " +
              "with its map: give the map the property " + WRITE_TILESETS + " (true) and save the map"]);
    });

  tiled.registerMapFormat("mapweave", {
    name: "Mapweave map",
    extension: "mwv",

    read: function (fileName) {
      try {
        var folders = foldersOf(fileName);
        freshCache(folders.cache);
        var tmx = run(["-C", folders.world, "export", fileName, folders.cache], folders.cache, fileName).trim();
        keepBase(folders.cache);
        var map = tiled.mapFormat("tmx").read(tmx);
        if (!map) throw new Error("Tiled could not read the program's export of the map");
        return map;
      } catch (error) {
        throw new Error(told("Mapweave: " + fileName + " cannot be opened: " + String(error.message || error)));
      }
    },

    write: function (map, fileName) {
      try {
        var kept = layerFileCannotHold(map);
        if (kept !== null)
          throw new Error("layer '" + kept + "' holds objects or a picture, which a map file cannot hold: " +
                          "remove it, or keep it in a map of Tiled's own, and save again");
        var folders = foldersOf(fileName);
        File.makePath(folders.cache);
        var tmx = folders.cache + "/" + SAVED_NAME;
        var args = ["-C", folders.world, "import"];
        var writes = asked(map.property(WRITE_TILESETS));
        var tilesets = saveCachedTilesets(map, folders.cache);
        if (writes) args.push("--tilesets");
        var base = baseMap(folders.cache);
        if (base) args = args.concat(["--merge", base]);
        var refused = tiled.mapFormat("tmx").write(map, tmx);
        if (refused) throw new Error("Tiled could not write the map for the program: " + refused);
        var changed = run(args.concat([tmx, fileName]), folders.cache, fileName).trim();
        // Only after the import: a refused save writes nothing, and its one
        // error names the map, not a second message before it.
        if (!writes) warnUnwritten(map, args, tmx, folders.cache, fileName);
        if (changed) warned(changed.split("\n"));
        if (base) advanceBase(map, folders.cache, tmx, base, writes ? tilesets : []);
        return "";
      } catch (error) {
        return told("Mapweave: " + fileName + " is not written: " + String(error.message || error));
      }
    },
  });
})();
