// One editor to a world: the lock file as processes hold it (real ones,
// forked: one that holds it, one killed, one long gone), and the editor
// started on a world another editor holds, where it asks, and read-only
// saves nothing and leaves the other's recovery copies alone.
#include "platform/worldlock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/main.h"
#include "gui/toolkit.h"
#include "model/files/recovery.h"
#include "model/map/mwv.h"
#include "model/tileset/twv.h"
#include "platform/hostfiles.h"
#include "platform/keys.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;
using lock_result = pc::world_lock::result;
using testing_support::read_bytes;
using testing_support::write_bytes;
using bytes = std::vector<unsigned char>;

fs::path fresh_folder(const char* kind) {
  return fs::temp_directory_path() /
         (std::string("mapweave-") + kind + "-" + std::to_string(std::random_device{}()));
}

std::string text_of(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string id_line(long id) { return std::to_string(id) + "\n"; }

// A second process that takes the lock, says whether it got it and holds
// it until it is killed; the pipes are the only waiting there is.
class holding_process {
 public:
  explicit holding_process(const fs::path& lock) {
    int ready[2];
    int hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      pc::world_lock mine;
      const char got = mine.take(lock.string()) == lock_result::taken ? 't' : 'f';
      if (::write(ready[1], &got, 1) != 1) ::_exit(1);
      char never;
      while (::read(hold[0], &never, 1) < 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    release_ = hold[1];
    char got = 'f';
    took_ = ::read(ready[0], &got, 1) == 1 && got == 't';
    ::close(ready[0]);
  }
  ~holding_process() {
    kill();
    if (release_ >= 0) ::close(release_);
  }
  holding_process(const holding_process&) = delete;
  holding_process& operator=(const holding_process&) = delete;

  bool took() const { return took_; }
  long pid() const { return pid_; }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool took_ = false;
};

class world_lock_test : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder = fresh_folder("locks");
  fs::path lock = folder / "below" / "world.lock";
};

TEST_F(world_lock_test, a_second_process_is_told_who_holds_it_and_takes_it_once_the_holder_is_killed) {
  holding_process first(lock);
  ASSERT_TRUE(first.took());
  EXPECT_EQ(text_of(lock), id_line(first.pid()));
  pc::world_lock second;
  EXPECT_EQ(second.take(lock.string()), lock_result::held);
  EXPECT_EQ(second.holder(), first.pid());
  EXPECT_FALSE(second.holds());
  EXPECT_EQ(text_of(lock), id_line(first.pid())) << "a lock found held is left as it is";
  first.kill();
  EXPECT_EQ(second.take(lock.string()), lock_result::taken);
  EXPECT_TRUE(second.holds());
  EXPECT_EQ(text_of(lock), id_line(pc::process_id()));
}

TEST_F(world_lock_test, a_lock_file_naming_a_process_that_is_gone_is_taken_over) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  fs::create_directories(lock.parent_path());
  std::ofstream(lock) << gone << "\n";
  pc::world_lock mine;
  EXPECT_EQ(mine.take(lock.string()), lock_result::taken);
  EXPECT_EQ(text_of(lock), id_line(pc::process_id()));
}

// Two holds in one process count as two editors, as the tests of the
// editor rely on; the one let go removes its file, and a lock of another
// world is another file.
TEST_F(world_lock_test, a_lock_let_go_is_removed_and_free_and_each_world_has_its_own) {
  pc::world_lock first;
  pc::world_lock second;
  pc::world_lock elsewhere;
  ASSERT_EQ(first.take(lock.string()), lock_result::taken);
  EXPECT_EQ(second.take(lock.string()), lock_result::held);
  EXPECT_EQ(second.holder(), pc::process_id());
  EXPECT_EQ(elsewhere.take((folder / "below" / "other.lock").string()), lock_result::taken);
  first.release();
  EXPECT_FALSE(fs::exists(lock));
  EXPECT_EQ(second.take(lock.string()), lock_result::taken);
}

TEST_F(world_lock_test, a_folder_that_cannot_be_made_holds_no_lock_and_says_why) {
  fs::create_directories(folder);
  std::ofstream(folder / "below") << "a file where the folder would go";
  pc::world_lock mine;
  EXPECT_EQ(mine.take(lock.string()), lock_result::not_available);
  EXPECT_FALSE(mine.holds());
  EXPECT_NE(mine.why(), "");
}

// An environment variable set (or unset, for null) while it lives.
class environment_setting {
 public:
  environment_setting(const char* name, const char* value) : name_(name) {
    const char* before = std::getenv(name);
    had_ = before != nullptr;
    if (had_) before_ = before;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~environment_setting() {
    if (had_)
      ::setenv(name_, before_.c_str(), 1);
    else
      ::unsetenv(name_);
  }
  environment_setting(const environment_setting&) = delete;
  environment_setting& operator=(const environment_setting&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string before_;
};

// The runtime folder counts only as an absolute path to a folder, as the
// XDG rules have it; else the locks go under the state folder.
TEST(user_lock_folder, is_the_runtime_folders_else_the_state_folders) {
  const fs::path home = fresh_folder("home");
  fs::create_directories(home / "run");
  const std::string run = (home / "run").string();
  const environment_setting at_home("HOME", home.c_str());
  const environment_setting no_state("XDG_STATE_HOME", nullptr);
  const std::string fallback = home.string() + "/.local/state/mapweave/locks";
  const struct {
    const char* runtime;
    std::string expected;
  } cases[] = {
      {run.c_str(), run + "/mapweave"},       {nullptr, fallback}, {"", fallback}, {"relative/run", fallback},
      {"/no/such/folder/anywhere", fallback},
  };
  for (const auto& c : cases) {
    const environment_setting runtime("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(pc::user_lock_folder(), c.expected) << (c.runtime ? c.runtime : "(not set)");
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
}

// The whole program on a world of one map, with folders of its own for
// the recovery copies and the locks.
class editor_lock_test : public testing_support::machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    machine.set_settling_polls(4);
    tileweave tiles;
    mapweave map;
    testing_support::write_one_map_world(world.path(), tiles, map);
    map_before = read_bytes(world / "WORLD.MWV");
    machine.set_state_folder((folder / "state").string());
    machine.set_lock_folder((folder / "locks").string());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    machine_test::TearDown();
  }
  fs::path world_lock_file() const {
    return folder / "locks" / (recovery::world_key(pc::real_path(world.path())) + ".lock");
  }
  fs::path copies() const {
    return folder / "state" / "recovery" / recovery::world_key(pc::real_path(world.path()));
  }
  // What the other editor holds: the lock, and a copy of its changed map.
  void another_editor_holds_the_world() {
    ASSERT_EQ(other.take(world_lock_file().string()), lock_result::taken);
    fs::create_directories(copies());
    write_bytes(copies() / "WORLD.MWV", map_before);
    std::ofstream(copies() / "manifest") << "map WORLD.MWV\n";
  }
  std::string other_editor() const {
    return "The world is open in another Mapweave (process " + std::to_string(pc::process_id()) + ")";
  }
  void wait_for(const std::string& text) { machine.wait_for_text(glyphs, text); }
  void close_about() {
    wait_for("Mapweave Editor");
    machine.key(keys::ENTER).wait_polls(5);
  }
  void stamp() {
    machine.move(2 * 24 + 12, 2 * 20 + 10).press(pc::mouse_button::right).release(pc::mouse_button::right);
    machine.wait_polls(5);
  }

  testing_support::world_folder world;
  fs::path folder = fresh_folder("editor");
  bytes map_before;
  testing_support::font_glyphs glyphs;
  pc::world_lock other;
};

TEST_F(editor_lock_test, the_editor_holds_its_world_while_it_runs_and_lets_go_at_quit) {
  std::string held_by;
  lock_result second = lock_result::taken;
  close_about();
  machine.call([&] {
    held_by = text_of(world_lock_file());
    second = other.take(world_lock_file().string());
  });
  machine.key(keys::ESC).key('y');
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(held_by, id_line(pc::process_id()));
  EXPECT_EQ(second, lock_result::held);
  EXPECT_FALSE(fs::exists(world_lock_file()));
}

TEST_F(editor_lock_test, on_a_world_another_editor_holds_no_quits_at_once) {
  another_editor_holds_the_world();
  wait_for(other_editor());
  machine.key('n');
  EXPECT_EQ(mapweave_main(), 0) << "the editor never came up";
  EXPECT_EQ(read_bytes(world / "WORLD.MWV"), map_before);
  EXPECT_TRUE(other.holds());
  EXPECT_EQ(text_of(world_lock_file()), id_line(pc::process_id())) << "the other's lock stays";
  EXPECT_TRUE(fs::exists(copies() / "WORLD.MWV"));
}

// Read-only: no recovery question about the other's copies, which stay
// where they are; a save is refused with why; no copy of the change.
TEST_F(editor_lock_test, read_only_refuses_every_save_and_keeps_no_copies_nor_sets_the_others_aside) {
  another_editor_holds_the_world();
  bool refused = false;
  wait_for(other_editor());
  machine.key('y');
  close_about();
  stamp();
  machine.pass_ms(10000).wait_polls(5);
  machine.key('s').key('y');
  wait_for("Not saved (read-only)");
  machine.call([&] { refused = machine.find_text(glyphs, other_editor()).has_value(); });
  machine.key(keys::ESC).wait_polls(5);
  machine.key(keys::ESC).key('y').key('n');
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_TRUE(refused) << "the refusal says why";
  EXPECT_EQ(read_bytes(world / "WORLD.MWV"), map_before);
  EXPECT_EQ(read_bytes(copies() / "WORLD.MWV"), map_before)
      << "the other's copy is neither replaced nor taken";
  EXPECT_FALSE(fs::exists(copies() / "aside"));
  EXPECT_TRUE(other.holds());
  EXPECT_EQ(machine.errors(), "");
}

}  // namespace
