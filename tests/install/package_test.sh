#!/usr/bin/env bash
# Builds the Debian package of a built tree with `cpack -G DEB` and checks
# it without installing it: its name and control fields (the version the
# packaged program says, dpkg's architecture, the library dependencies
# dpkg-shlibdeps found, a long description), that it holds under /usr
# exactly what `cmake --install` puts under a prefix (the same bytes; the
# program and the window module stripped and without RPATH; SDL2 a
# dependency through the module), that its AppStream metainfo and
# desktop entry pass `appstreamcli validate --no-net`, and that lintian
# finds no error. Then the program unpacked with `dpkg -x` says its
# version, renders a map of the sample world to the same picture as the
# built program, and finds the packaged font for a world that has none.
# Usage: package_test.sh BUILD_DIR [OUTPUT_FOLDER]
set -euo pipefail

build=$(realpath "${1:?usage: package_test.sh BUILD_DIR [OUTPUT_FOLDER]}")
output=${2:-$build/test-output/package}
rm -rf "$output"
mkdir -p "$output"
output=$(realpath "$output")

fail() {
  echo "FAIL (package): $*" >&2
  exit 1
}
step_began=$SECONDS
step() {
  echo "package: $* ($((SECONDS - step_began)) s so far)"
}

for tool in cpack dpkg-deb dpkg-shlibdeps lintian appstreamcli readelf file; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (tools/install-deps.sh installs it)"
done
[[ -f $build/CPackConfig.cmake ]] || fail "$build holds no CPackConfig.cmake: configure and build it first"

step "building the package"
(cd "$output" && cpack -G DEB --config "$build/CPackConfig.cmake") >"$output/cpack.log" 2>&1 ||
  fail "cpack -G DEB failed: $(tail -n 20 "$output/cpack.log")"
debs=("$output"/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "cpack made not exactly one .deb: ${debs[*]}"
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }

# The program inside says the version the package's name and control give.
root="$output/root"
dpkg -x "$deb" "$root" || fail "dpkg -x cannot unpack $(basename "$deb")"
program="$root/usr/bin/mapweave"
[[ -f $program && -x $program ]] || fail "the package holds no executable usr/bin/mapweave"
said=$("$program" --version) || fail "the packaged mapweave --version failed"
[[ $said == "mapweave "* ]] || fail "the packaged mapweave --version says '$said'"
program_version=${said#mapweave }
version=$(tr 'A-Z ' 'a-z~' <<<"$program_version")
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "mapweave_${version}_$arch.deb" ]] ||
  fail "the package is $(basename "$deb"), not mapweave_${version}_$arch.deb for version '$program_version'"
[[ $(field Package) == mapweave ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)', not $arch"
[[ -n $(field Section) && -n $(field Maintainer) ]] || fail "the package has no Section or no Maintainer"
depends=$(field Depends)
for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16; do
  [[ ", $depends" == *", $library ("* ]] || fail "Depends lacks $library: '$depends'"
done
(($(field Description | wc -l) > 2)) || fail "the package's Description has no long part"

# Everything under /usr, and what the install puts under a prefix.
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -vx '\./' || true)
[[ -z $outside ]] || fail "the package holds files outside /usr: $outside"
prefix="$output/installed"
cmake --install "$build" --prefix "$prefix" >"$output/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -n 5 "$output/install.log")"
difference=$(diff <(cd "$prefix" && find . | sort) <(cd "$root/usr" && find . | sort)) ||
  fail "the package does not hold what the install does (< install, > package): $difference"
while IFS= read -r -d '' file; do
  [[ $file == ./bin/mapweave || $file == ./lib/mapweave/modules/window.so ]] && continue
  cmp -s "$prefix/$file" "$root/usr/$file" || fail "the package's $file is not the installed one"
done < <(cd "$prefix" && find . -type f -print0)
for binary in "$program" "$root/usr/lib/mapweave/modules/window.so"; do
  [[ $(file -b "$binary") == *", stripped"* ]] || fail "the packaged ${binary#"$root"/} is not stripped"
  paths=$(readelf -d "$binary" | grep -E 'RPATH|RUNPATH' || true)
  [[ -z $paths ]] || fail "the packaged ${binary#"$root"/} has a library path: $paths"
done

step "validating the metainfo and the desktop entry"
metainfos=("$root"/usr/share/metainfo/*.metainfo.xml)
[[ ${#metainfos[@]} == 1 && -f ${metainfos[0]} ]] || fail "the package holds not exactly one metainfo file"
said=$(appstreamcli validate --no-net "${metainfos[0]}" 2>&1) ||
  fail "appstreamcli validate --no-net $(basename "${metainfos[0]}"): $said"
# validate-tree also finds the desktop entry the metainfo launches.
said=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $said"
grep -qF "<release version=\"$version\"" "${metainfos[0]}" || fail "the metainfo has no release $version"

step "lintian"
# lintian says that it runs as root (CI does) and goes on; errors fail.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$output/lintian.log" 2>&1 ||
  fail "lintian finds errors in $(basename "$deb"):
$(grep -v '^running with root' "$output/lintian.log")"
grep -v '^running with root' "$output/lintian.log" | sed 's/^/lintian: /' || true

step "running the unpacked program"
world="$output/world"
"$build/tools/mkworld" "$world" >/dev/null || fail "mkworld could not make the sample world"
"$program" -C "$world" render "$world/MAPS/ISLAND.MWV" "$output/packaged.png" ||
  fail "the packaged mapweave render failed"
"$build/mapweave" -C "$world" render "$world/MAPS/ISLAND.MWV" "$output/built.png" ||
  fail "the built mapweave render failed"
cmp -s "$output/packaged.png" "$output/built.png" ||
  fail "the packaged program renders another picture than the built one"
# A world without a font is given the one installed beside the program;
# check says whether there is one to give.
rm "$world/basefont.fff"
said=$("$program" -C "$world" check 2>&1) ||
  fail "the packaged program finds no font beside it (usr/share/mapweave): $said"

step "the package passes: $(basename "$deb")"
