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

  // The cache folder made, and emptied of an earlier read's files.
  function freshCache(cache) {
    File.makePath(cache);
    if (cache.indexOf(CACHE_MARK) < 0) return;
    var names = File.directoryEntries(cache, File.Files);
    for (var k = 0; k < names.length; ++k) File.remove(cache + "/" + names[k]);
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
  function saveCachedTilesets(map, cache) {
    var tilesets = map.tilesets;
    for (var k = 0; k < tilesets.length; ++k) {
      var set = tilesets[k];
      if (!set.fileName || set.fileName.indexOf(cache + "/") !== 0) continue;
      var refused = tiled.tilesetFormat("tsx").write(set, set.fileName);
      if (refused) throw new Error("Tiled could not write tile set '" + set.name + "' for the program: " + refused);
    }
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

  tiled.registerMapFormat("mapweave", {
    name: "Mapweave map",
    extension: "mwv",

    read: function (fileName) {
      try {
        var folders = foldersOf(fileName);
        freshCache(folders.cache);
        var tmx = run(["-C", folders.world, "export", fileName, folders.cache], folders.cache, fileName).trim();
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
        if (asked(map.property(WRITE_TILESETS))) {
          saveCachedTilesets(map, folders.cache);
          args.push("--tilesets");
        }
        var refused = tiled.mapFormat("tmx").write(map, tmx);
        if (refused) throw new Error("Tiled could not write the map for the program: " + refused);
        var changed = run(args.concat([tmx, fileName]), folders.cache, fileName).trim();
        if (changed) warned(changed.split("\n"));
        return "";
      } catch (error) {
        return told("Mapweave: " + fileName + " is not written: " + String(error.message || error));
      }
    },
  });
})();
