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
  var WRITE_TILESETS = "mapweave.write-tilesets";

  // Where this file lies once the link to it is followed, and so the
  // program installed with it: <prefix>/bin/mapweave (a build folder keeps
  // it at <build>/mapweave).
  function programBeside() {
    var link = tiled.extensionsPath + "/mapweave.js";
    var process = new Process();
    if (process.exec("readlink", ["-f", link], false) !== 0) return null;
    var file = process.readStdOut().trim();
    var prefix = FileInfo.path(FileInfo.path(FileInfo.path(FileInfo.path(file))));
    var candidates = [prefix + "/bin/" + PROGRAM_NAME, prefix + "/" + PROGRAM_NAME];
    for (var k = 0; k < candidates.length; ++k)
      if (File.exists(candidates[k])) return candidates[k];
    return null;
  }

  var program = programBeside() || PROGRAM_NAME;

  // Runs the program; its standard output, or throws with what it said.
  function run(args) {
    var process = new Process();
    var status = process.exec(program, args, false);
    if (status < 0)
      throw new Error("Mapweave: the program '" + program + "' cannot be run (it is neither beside this " +
                      "extension nor on PATH): install Mapweave, or put mapweave on PATH");
    var out = process.readStdOut();
    var said = process.readStdErr().trim();
    if (status !== 0) throw new Error(said || "mapweave " + args.join(" ") + " failed (exit status " + status + ")");
    if (said) warned(said);
    return out;
  }

  // What the program warns of (an object layer left out, a property of no
  // meaning to the file) while it goes on: in Tiled's issues and on the
  // terminal.
  function warned(text) {
    var lines = text.split("\n");
    for (var k = 0; k < lines.length; ++k) {
      console.warn(lines[k]);
      if (typeof tiled.warn === "function") tiled.warn("Mapweave: " + lines[k]);
    }
  }

  // The map's world folder and the folder its Tiled files are kept in.
  function foldersOf(fileName) {
    var lines = run(["tiled-extension", "--cache-for", fileName]).split("\n");
    return { world: lines[0], cache: lines[1] };
  }

  // Said on the terminal too, as Tiled run from one shows nothing else.
  function told(error) {
    var text = String(error.message || error);
    console.warn(text);
    return text;
  }

  tiled.registerMapFormat("mapweave", {
    name: "Mapweave map",
    extension: "mwv",

    read: function (fileName) {
      try {
        var folders = foldersOf(fileName);
        File.makePath(folders.cache);
        var tmx = run(["-C", folders.world, "export", fileName, folders.cache]).trim();
        var map = tiled.mapFormat("tmx").read(tmx);
        if (!map) throw new Error("Mapweave: Tiled could not read " + tmx);
        return map;
      } catch (error) {
        throw new Error(told(error));
      }
    },

    write: function (map, fileName) {
      try {
        var folders = foldersOf(fileName);
        File.makePath(folders.cache);
        var tmx = folders.cache + "/saved.tmx";
        var refused = tiled.mapFormat("tmx").write(map, tmx);
        if (refused) throw new Error("Mapweave: Tiled could not write " + tmx + ": " + refused);
        var args = ["-C", folders.world, "import"];
        if (map.property(WRITE_TILESETS) === true) args.push("--tilesets");
        run(args.concat([tmx, fileName]));
        return "";
      } catch (error) {
        return told(new Error("Mapweave: " + fileName + " is not written: " + String(error.message || error)));
      }
    },
  });
})();
