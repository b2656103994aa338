// guide_pictures_check <guidepics> <pictures folder> <guide>: runs the
// guide's picture tool into a folder of its own and fails when a picture
// in the pictures folder is not what the tool makes now (compared pixel
// by pixel, decoded), when the tool makes a picture the folder lacks or
// the folder holds one the tool no longer makes, and when the guide shows
// a picture the tool does not make. It names each picture and says how to
// make them again.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct picture {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<unsigned char> rgb;
};

// The picture's pixels as 8-bit RGB, or an empty picture when it cannot
// be read.
picture decode(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  picture p;
  if (!png_image_begin_read_from_file(&image, path.string().c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return p;
  }
  p.width = image.width;
  p.height = image.height;
  p.rgb = std::move(pixels);
  return p;
}

std::set<std::string> pngs_in(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code failed;
  for (const auto& entry : fs::directory_iterator(folder, failed))
    if (entry.is_regular_file() && entry.path().extension() == ".png")
      names.insert(entry.path().filename().string());
  return names;
}

// The pictures the guide shows, by their names in the pictures folder.
std::set<std::string> shown_in(const fs::path& guide) {
  std::ifstream in(guide);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::regex link(R"(pictures/([A-Za-z0-9_.-]+\.png))");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1].str());
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: guide_pictures_check <guidepics> <pictures folder> <guide>\n";
    return 2;
  }
  const std::string tool = argv[1];
  const fs::path committed = argv[2];
  const fs::path guide = argv[3];
  std::random_device seed;
  const fs::path made = fs::temp_directory_path() / ("mapweave-guide-check-" + std::to_string(seed()));
  fs::create_directories(made);
  const std::string command = "\"" + tool + "\" \"" + made.string() + "\"";
  std::vector<std::string> problems;
  if (std::system(command.c_str()) != 0) problems.push_back(command + " failed");
  const std::set<std::string> new_pictures = pngs_in(made);
  const std::set<std::string> old_pictures = pngs_in(committed);
  if (problems.empty() && new_pictures.empty()) problems.push_back(tool + " made no pictures");
  for (const std::string& name : new_pictures) {
    if (!old_pictures.count(name)) {
      problems.push_back(name + ": the tool makes it, but it is not in " + committed.string());
      continue;
    }
    const picture now = decode(made / name);
    const picture then = decode(committed / name);
    if (then.rgb.empty())
      problems.push_back(name + ": the picture in " + committed.string() + " cannot be read");
    else if (now.width != then.width || now.height != then.height)
      problems.push_back(name + ": " + std::to_string(then.width) + " x " + std::to_string(then.height) +
                         " in the folder, " + std::to_string(now.width) + " x " + std::to_string(now.height) +
                         " as made now");
    else if (now.rgb != then.rgb)
      problems.push_back(name + ": the screen is no longer what the picture shows");
  }
  if (problems.empty() || !new_pictures.empty())
    for (const std::string& name : old_pictures)
      if (!new_pictures.count(name)) problems.push_back(name + ": the tool no longer makes it");
  for (const std::string& name : shown_in(guide))
    if (!new_pictures.count(name))
      problems.push_back(guide.filename().string() + " shows " + name + ", which the tool does not make");
  std::error_code failed;
  fs::remove_all(made, failed);
  if (problems.empty()) {
    std::cout << new_pictures.size() << " pictures are as the tool makes them\n";
    return 0;
  }
  for (const std::string& p : problems) std::cerr << "guide picture " << p << "\n";
  std::cerr << "When the change to the screens is meant, make the pictures again and commit them:\n"
            << "  cmake --build <build folder> --target guidepics && rm -f " << committed.string()
            << "/*.png && " << tool << " " << committed.string() << "\n";
  return 1;
}
