/*
 * Works out where the program's data folder and window module lie from the path of the executable,
 * and copies single files out of the data folder. The path functions turn an empty program path
 * into an empty result, so an unknown location passes down as "nothing there". The installed
 * layout is tried before the build folder's. A copy is committed as its last step, once reading
 * and writing have both succeeded.
 */
#include "platform/installed.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/dosfs.h"
#include "platform/pc.h"

namespace pc {

std::string running_program() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.string();
}

std::string data_folder_of(const std::string& program) {
  if (program.empty()) return {};
  const std::filesystem::path bin = std::filesystem::path(program).parent_path();
  // Dropping the last folder gives the prefix: /usr/bin/x leads to /usr/bin, then /usr, then
  // /usr/share/mapweave. The work is on the text alone and needs nothing on disk.
  return (bin.parent_path() / "share" / "mapweave").lexically_normal().string();
}

std::string build_data_folder_of(const std::string& program) {
  if (program.empty()) return {};
  return (std::filesystem::path(program).parent_path() / "share" / "mapweave").lexically_normal().string();
}

std::string existing_data_folder_of(const std::string& program) {
  std::error_code error;
  const std::string installed = data_folder_of(program);
  // With the error_code overload a missing or unreadable folder, or an empty path, counts as
  // absent instead of throwing.
  if (std::filesystem::is_directory(installed, error)) return installed;
  const std::string built = build_data_folder_of(program);
  return std::filesystem::is_directory(built, error) ? built : installed;
}

std::string window_module_of(const std::string& program) {
  if (program.empty()) return {};
  const std::filesystem::path bin = std::filesystem::path(program).parent_path();
  const std::filesystem::path module = std::filesystem::path("lib") / "mapweave" / "modules" / "window.so";
  const std::string installed = (bin.parent_path() / module).lexically_normal().string();
  const std::string built = (bin / module).lexically_normal().string();
  std::error_code error;
  if (std::filesystem::is_regular_file(installed, error)) return installed;
  if (std::filesystem::is_regular_file(built, error)) return built;
  return bin.filename() == "bin" ? installed : built;
}

namespace {

// The installed file `name`; empty when there is none.
std::filesystem::path installed_file(const char* name) {
  const std::string folder = installed_data_folder();
  if (folder.empty()) return {};
  const std::filesystem::path source = std::filesystem::path(folder) / name;
  std::error_code error;
  return std::filesystem::is_regular_file(source, error) ? source : std::filesystem::path();
}

}  // namespace

bool has_installed_file(const char* name) { return !installed_file(name).empty(); }

bool copy_installed_file(const char* name) {
  // A file the world already has wins, so a user's own version is not replaced.
  if (!dos::existing_host_path(name).empty()) return false;
  const std::filesystem::path source = installed_file(name);
  if (source.empty()) return false;
  std::FILE* in = std::fopen(source.c_str(), "rb");
  if (!in) return false;
  dos::replacement out(name);
  bool copied = out.file() != nullptr;
  char buffer[4096];
  while (copied) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, in);
    if (got > 0 && std::fwrite(buffer, 1, got, out.file()) != got) copied = false;
    // A short read means the end or an error, told apart by ferror below. A 5000-byte file takes
    // reads of 4096 and 904; one of exactly 4096 ends on a second read of 0.
    if (got < sizeof buffer) break;
  }
  copied = copied && !std::ferror(in);
  std::fclose(in);
  return copied && out.commit();
}

}  // namespace pc
