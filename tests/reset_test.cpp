// The fixture's reset between two tests: whatever one test leaves behind
// in what is still process-wide, the next finds as a new process has it;
// and what a run keeps in its session no other session holds.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "editors/files/session.h"
#include "editors/pixel/paletteshow.h"
#include "gui/font.h"
#include "gui/status.h"
#include "gui/str.h"
#include "gui/toolkit.h"
#include "model/files/notices.h"
#include "model/files/registry.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/headless.h"
#include "platform/hostfiles.h"
#include "platform/pc.h"
#include "platform/storage.h"
#include "screen/mouse.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

// While it lives, standard input is a terminal of the test's own (a
// pseudo-terminal in raw mode), whose keys are those typed into it.
class test_terminal {
 public:
  // Each early return leaves saved_stdin_ at -1, so ready() answers false and standard input is
  // untouched. A master opened before the failure is still closed by the destructor.
  test_terminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const int terminal = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    if (terminal < 0) return;
    // Raw mode turns off line buffering and echo, so typed bytes can be read at once, with no
    // Enter after them.
    termios raw{};
    ::tcgetattr(terminal, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(terminal, TCSANOW, &raw);
    // The copy keeps the original input open for the destructor to put back. After dup2,
    // descriptor 0 refers to the terminal too, so closing the first descriptor doesn't close the
    // terminal.
    saved_stdin_ = ::dup(STDIN_FILENO);
    ::dup2(terminal, STDIN_FILENO);
    ::close(terminal);
  }
  ~test_terminal() {
    if (saved_stdin_ >= 0) {
      ::dup2(saved_stdin_, STDIN_FILENO);
      ::close(saved_stdin_);
    }
    if (master_ >= 0) ::close(master_);
  }
  // Two copies would each restore standard input and close the same descriptors, so copying is
  // ruled out.
  test_terminal(const test_terminal&) = delete;
  test_terminal& operator=(const test_terminal&) = delete;
  bool ready() const { return saved_stdin_ >= 0; }
  // Bytes written to the master come out as input on the terminal side. A failed ASSERT returns
  // from this function only, and the caller goes on.
  void type(const std::string& bytes) const {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

 private:
  int master_ = -1;
  int saved_stdin_ = -1;
};

// The count is never set back. A check compares it before and after a change, so what was heard
// earlier doesn't matter.
class counting_listener : public document_listener {
 public:
  void changed(io_file&) override { ++heard; }
  int heard = 0;
};

int announced = 0;
void announce() { ++announced; }

// Who heard which notice, one "hearer:notice" after another.
std::string heard_notices;
void first_hears(const char* message) { heard_notices += std::string("1:") + message; }
void second_hears(const char* message) { heard_notices += std::string("2:") + message; }
void third_hears(const char* message) { heard_notices += std::string("3:") + message; }

class program_reset_test : public testing_support::machine_test {
 protected:
  // What the fixture does between one test and the next.
  void reset() {
    // The framework has already called SetUp before the test body and calls TearDown after it, so
    // tearing down first keeps the calls in pairs however many resets run between.
    TearDown();
    SetUp();
  }
};

TEST_F(program_reset_test, what_one_test_leaves_behind_the_next_finds_as_a_new_process_has_it) {
  const std::string start = pc::real_path(".");
  test_terminal terminal;
  ASSERT_TRUE(terminal.ready());
  pc::headless_machine other;
  testing_support::world_folder elsewhere;  // mounted: the reset must put drive C: back
  std::vector<std::string> disk_steps;
  const struct {
    const char* what;
    std::function<void()> dirty;
    std::function<bool()> clean;
  } cases[] = {
      {"a key the console read ahead after an Esc",
       [&] {
         terminal.type(
             "\x1b"
             "1");
         ASSERT_EQ(console::read_key(), "\x1b");
       },
       [] { return !console::key_ready(); }},
      {"a machine of the test's own, with a message subject",
       [&] {
         pc::use_machine(&other);
         pc::message_subject("LEFT.MWV");
       },
       [&] { return pc::installed_machine == &machine; }},
      {"another world folder mounted as drive C:", [&] { dos::mount(elsewhere.path().string()); },
       [&] { return pc::real_path(dos::existing_host_path("\\")) == start; }},
      {"a log of the steps files take to the disk", [&] { pc::log_disk_steps(&disk_steps); },
       [&] {
         const std::size_t before = disk_steps.size();
         pc::replace_file((elsewhere.path() / "PROBE.TXT").string(), "probe");
         return disk_steps.size() == before;
       }},
      {"storage refusals", [] { pc::refuse_storage(2); }, [] { return !pc::refused_storage(); }},
  };
  for (const auto& c : cases) {
    c.dirty();
    ASSERT_FALSE(c.clean()) << c.what << " is not what a test left behind";
    reset();
    EXPECT_TRUE(c.clean()) << c.what;
  }
}

// What one run leaves in its session is not in the next run's: a session
// made while an earlier one still holds tables, a changed configuration,
// a history and a status line with messages and announcers, a palette
// on its screen, documents with a listener, a font, a pointer pressed
// away from the corner and a press still to be handed on starts empty and
// quiet.
using model_session_test = testing_support::machine_test;

TEST_F(model_session_test, a_new_session_holds_nothing_of_an_earlier_one) {
  program_session earlier;
  filepath entry;
  entry.setpath("LEFT.TWV");
  for (serial_table* t : {&earlier.tables.maps, &earlier.tables.sets, &earlier.tables.palettes}) {
    t->setentry(0, entry);
    t->setnum_of_entries(1);
  }
  earlier.configuration.markchanged();
  earlier.history.setannouncer(announce);
  earlier.history.undo(history_reach::anywhere);
  ASSERT_NE(earlier.history.message()[0], '\0');
  earlier.status.setannouncer(announce);
  earlier.status.set("cell 1, 2");
  testing_support::make_test_font(earlier.kit.text);
  mousestatus().x = 7;
  mousestatus().button1 = 1;
  earlier.kit.endingpress = true;
  hueweave palette;
  showpalette(earlier.palette_shown, palette);
  ASSERT_EQ(earlier.palette_shown.shown(), &palette);
  counting_listener listener;
  tileweave earlierset;
  earlier.documents.listen(&listener);
  earlier.documents.add(earlierset);
  earlierset.markchanged();
  ASSERT_EQ(listener.heard, 1);

  program_session next;
  EXPECT_EQ(next.tables.maps.getnum_of_entries() + next.tables.sets.getnum_of_entries() +
                next.tables.palettes.getnum_of_entries(),
            0);
  EXPECT_FALSE(next.configuration.getchanged());
  EXPECT_EQ(next.history.message()[0], '\0');
  EXPECT_EQ(next.palette_shown.shown(), nullptr);
  EXPECT_TRUE(next.status.get().empty());
  EXPECT_EQ(textfont().getheight(), 0) << "the earlier session's font";
  EXPECT_EQ(mousestatus().x, 0) << "the earlier session's pointer";
  EXPECT_EQ(mousestatus().button1, 0) << "the earlier session's pointer";
  EXPECT_FALSE(takeendingpress()) << "the earlier session's press";
  EXPECT_EQ(next.documents.withidentity(earlierset.getidentity()), nullptr);
  program_session later;
  const int before = announced;
  later.history.undo(history_reach::anywhere);
  later.status.set("probe");
  EXPECT_EQ(announced, before) << "the earlier session's announcers";
  tileweave laterset;
  later.documents.add(laterset);
  laterset.markchanged();
  EXPECT_EQ(listener.heard, 1) << "the earlier session's listener";
  {
    program_session inner;
    EXPECT_EQ(&toolkit_in_use(), &inner.kit);
    EXPECT_EQ(&mousestatus(), &inner.kit.pointer);
  }
  EXPECT_EQ(&toolkit_in_use(), &later.kit) << "the toolkit in use after a newer session went";
  EXPECT_EQ(&mousestatus(), &later.kit.pointer) << "the pointer's record after a newer session went";
}

// Wherever a session is made, its pointer starts at the corner with no
// button down, in memory an earlier one left full of other values too.
TEST_F(model_session_test, a_session_made_in_used_memory_has_its_pointer_at_the_corner) {
  void* place = ::operator new(sizeof(program_session));
  std::memset(place, 0x5A, sizeof(program_session));
  auto* fresh = new (place) program_session;
  const mouseinfo& p = fresh->kit.pointer;
  EXPECT_EQ(p.x | p.y | p.button1 | p.button2 | p.shown | p.wheel | p.outside, 0);
  fresh->~program_session();
  ::operator delete(place);
}

// A session let go before a newer one leaves the newer one's toolkit and
// pointer in use.
TEST_F(model_session_test, an_older_session_that_goes_first_leaves_the_newer_in_use) {
  auto older = std::make_unique<program_session>();
  const program_session newer;
  older.reset();
  EXPECT_EQ(&toolkit_in_use(), &newer.kit);
  EXPECT_EQ(&mousestatus(), &newer.kit.pointer);
}

// Once two sessions that went out of order are both gone, the toolkit in
// use is the one from before them, not the older of the two.
TEST_F(model_session_test, after_two_sessions_went_out_of_order_the_one_before_them_is_in_use) {
  auto older = std::make_unique<program_session>();
  auto newer = std::make_unique<program_session>();
  older.reset();
  newer.reset();
  EXPECT_EQ(&toolkit_in_use(), &session.kit);
  EXPECT_EQ(&mousestatus(), &session.kit.pointer);
}

// Toolkits that go in another order than they came leave the newest that
// lives in use, and never one that went.
TEST_F(model_session_test, toolkits_that_go_out_of_order_leave_the_newest_living_one_in_use) {
  auto older = std::make_unique<toolkit>();
  auto newer = std::make_unique<toolkit>();
  older.reset();
  EXPECT_EQ(&toolkit_in_use(), newer.get());
  newer.reset();
  EXPECT_EQ(&toolkit_in_use(), &session.kit);
  mousestatus().x = 5;
  EXPECT_EQ(session.kit.pointer.x, 5) << "the pointer's record of the toolkit in use";
}

// So do the hearers of the documents' notices.
TEST_F(model_session_test, hearers_that_go_out_of_order_leave_the_newest_living_one_hearing) {
  heard_notices.clear();
  notices_heard_by third(third_hears);
  auto first = std::make_unique<notices_heard_by>(first_hears);
  auto second = std::make_unique<notices_heard_by>(second_hears);
  first.reset();
  notice("a");
  second.reset();
  notice("b");
  EXPECT_EQ(heard_notices, "2:a3:b");
}

}  // namespace
