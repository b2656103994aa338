#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the tree: the program
# and its window module (the only one of the two linking SDL2), a valid
# desktop entry whose program and icon are the installed ones, the
# metainfo naming that entry, the icon at each size (width and height from
# the PNG header), a compressed manual page that renders without warnings
# and names every command, option, exit status, world file and environment
# variable, the font, the copyright and the changelog. Then the
# installed program is started on a virtual X display in an empty folder:
# it copies the installed font there and opens its window.
# Usage: install_test.sh BUILD_DIR OUTPUT_FOLDER
set -euo pipefail

build=${1:?usage: install_test.sh BUILD_DIR OUTPUT_FOLDER}
output=${2:?}
rm -rf "$output"
mkdir -p "$output"
prefix="$output/prefix"
# Leaks are looked for, past the system libraries that keep memory until
# the process ends (tests/support/lsan.supp).
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0:suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../support/lsan.supp")"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$output/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -n 5 "$output/install.log")"

# The program, and the window module it loads for the editor alone: the
# program itself does not link SDL2.
program="$prefix/bin/mapweave"
[[ -f $program && -x $program ]] || fail "no executable bin/mapweave"
module="$prefix/lib/mapweave/modules/window.so"
[[ -f $module && ! -x $module ]] || fail "no lib/mapweave/modules/window.so, or one with execute bits"
readelf -d "$module" | grep -q 'NEEDED.*libSDL2' || fail "the window module does not link SDL2"
! readelf -d "$program" | grep -q 'NEEDED.*libSDL2' || fail "the program links SDL2 itself"

# The desktop entry, named by the program's id: valid, and naming what the
# install holds; the metainfo of that id names it as its launchable.
entries=("$prefix"/share/applications/*.desktop)
[[ ${#entries[@]} == 1 && -f ${entries[0]} ]] ||
  fail "share/applications holds not exactly one desktop entry: ${entries[*]}"
desktop=${entries[0]}
id=$(basename "$desktop" .desktop)
[[ $id == *.*.* ]] || fail "the desktop entry's name $id is no reverse-DNS id"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[[ -f $metainfo ]] || fail "no share/metainfo/$id.metainfo.xml"
grep -qF "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
if command -v desktop-file-validate >/dev/null; then
  said=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $said"
  [[ -z $said ]] || fail "desktop-file-validate warns: $said"
else
  echo "note: desktop-file-validate is not installed; checking the keys only"
fi
key() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(head -n 1 "$desktop") == "[Desktop Entry]" ]] || fail "the desktop entry does not start with [Desktop Entry]"
[[ $(key Type) == Application ]] || fail "Type is '$(key Type)'"
[[ $(key Name) == Mapweave ]] || fail "Name is '$(key Name)'"
[[ -n $(key Comment) ]] || fail "no Comment"
[[ $(key Exec) == "mapweave %f" ]] || fail "Exec is '$(key Exec)'"
[[ $(key Terminal) == false ]] || fail "Terminal is '$(key Terminal)'"
categories=";$(key Categories)"
[[ $categories == *";Development;"* ]] || fail "Categories lacks Development: $categories"
[[ $categories == *";X-GameDevelopment;"* ]] || fail "Categories lacks game development: $categories"
exec_program=$(key Exec)
[[ -x $prefix/bin/${exec_program%% *} ]] || fail "Exec names no installed program"
icon_name=$(key Icon)
[[ $icon_name == mapweave ]] || fail "Icon is '$icon_name'"

# The icons: PNGs of the size their folder says, 8-bit RGBA.
for size in 32 64 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon_name.png"
  [[ -f $icon ]] || fail "no icon ${size}x${size}"
  # shellcheck disable=SC2207  # od prints numbers only
  header=($(od -An -v -tu1 -N26 "$icon"))
  [[ ${header[*]:0:8} == "137 80 78 71 13 10 26 10" ]] || fail "the ${size} icon is no PNG"
  [[ ${header[*]:12:4} == "73 72 68 82" ]] || fail "the ${size} icon does not begin with IHDR"
  width=$(((header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19]))
  height=$(((header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23]))
  ((width == size && height == size)) || fail "the ${size} icon is ${width} x ${height}"
  ((header[24] == 8 && header[25] == 6)) || fail "the ${size} icon is not 8-bit RGBA"
  if command -v identify >/dev/null; then
    decoded=$(identify -format '%w %h' "$icon" 2>&1) || fail "the ${size} icon does not decode: $decoded"
    [[ $decoded == "$size $size" ]] || fail "the ${size} icon decodes as $decoded"
  fi
done

# The manual page.
page="$prefix/share/man/man1/mapweave.1.gz"
[[ -f $page ]] || fail "no share/man/man1/mapweave.1.gz"
gzip -t "$page" || fail "the manual page is no gzip file"
command -v groff >/dev/null || fail "groff is not installed"
warnings=$(gzip -dc "$page" | groff -man -Tutf8 -ww -z 2>&1)
[[ -z $warnings ]] || fail "groff warns: $warnings"
if command -v man >/dev/null; then
  text=$(MANWIDTH=100 man -l "$page" 2>"$output/man.err" | col -b)
  [[ ! -s $output/man.err ]] || fail "man warns: $(cat "$output/man.err")"
else
  text=$(gzip -dc "$page" | groff -man -Tutf8 | col -b)
fi
printf '%s\n' "$text" >"$output/mapweave.1.txt"
has() { grep -qF -- "$1" <<<"$text" || fail "the manual page does not mention '$1'"; }
for section in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS "EXIT STATUS" FILES ENVIRONMENT; do
  grep -qx "$section" <<<"$text" || fail "the manual page has no $section section"
done
has "mapweave [-C WORLD] [--fullscreen] [WORLD]"
has "render [--scale N] MAP OUT.png"
has "sheet [--palette PAL] [--columns N] TILESET OUT.png"
has "export [--json | --format tmx|json] MAP OUTDIR"
has "check [WORLD]"
has "info FILE"
has "merge BASE OURS THEIRS [-o OUT] [--path PATH]"
has "git-setup [WORLD]"
for word in --help -h --version -V -C --fullscreen --scale --palette --columns --json --format \
  basefont.fff CONFIG.MED MWV.TBL TWV.TBL HWV.TBL SDL_RENDER_DRIVER SDL_VIDEODRIVER \
  XDG_STATE_HOME MAPWEAVE_RECOVERY_SECONDS .local/state/mapweave/recovery; do
  has "$word"
done
# COMMANDS has an entry of its own for each command, not only the synopsis.
commands=$(sed -n '/^COMMANDS$/,/^OPTIONS$/p' <<<"$text")
for command in render sheet export check info diff textconv merge git-setup; do
  grep -qE "^ +$command( |$)" <<<"$commands" || fail "COMMANDS has no entry for $command"
done
status=$(sed -n '/^EXIT STATUS$/,/^FILES$/p' <<<"$text")
for code in 0 1 2; do
  grep -qE "^ +$code\b" <<<"$status" || fail "EXIT STATUS does not explain status $code"
done

# What a Debian package carries beside the program.
doc="$prefix/share/doc/mapweave"
[[ -s $doc/copyright ]] || fail "no share/doc/mapweave/copyright"
gzip -t "$doc/changelog.gz" || fail "no compressed share/doc/mapweave/changelog.gz"

# The font, and the installed program giving it to a new world folder.
font="$prefix/share/mapweave/basefont.fff"
[[ -s $font ]] || fail "no share/mapweave/basefont.fff"
extension="$prefix/share/mapweave/tiled/mapweave.js"
[[ -s $extension ]] || fail "no share/mapweave/tiled/mapweave.js"
[[ $("$prefix/bin/mapweave" tiled-extension) == "$extension" ]] ||
  fail "the installed program does not name the installed Tiled extension"
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
world="$output/new world"
mkdir -p "$world"
cat >"$output/start.sh" <<START
#!/usr/bin/env bash
set -euo pipefail
cd "$world"
"$program" </dev/null >"$output/editor.out" 2>"$output/editor.err" &
pid=\$!
deadline=\$((SECONDS + 20))
until xdotool search --classname '^mapweave\$' >/dev/null 2>&1; do
  if ! kill -0 \$pid 2>/dev/null; then echo "the editor ended: \$(cat "$output/editor.out")" >&2; exit 1; fi
  ((SECONDS < deadline)) || { echo "no window" >&2; kill \$pid; exit 1; }
  sleep 0.1
done
kill \$pid
wait \$pid || true
START
timeout 90 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$output/start.sh" ||
  fail "the installed program did not open its window in an empty folder"
[[ -f $world/basefont.fff ]] || fail "the new world folder was not given the font"
cmp -s "$font" "$world/basefont.fff" || fail "the font in the new world folder is not the installed one"
leftovers=$(ls -A "$world" | grep -vx basefont.fff || true)
[[ -z $leftovers ]] || fail "the copy left other files behind: $leftovers"

echo "ok: the install tree is complete and a new world folder gets the installed font"
