// The documents of a session: which ones its registry finds by identity,
// whose changes its listeners hear, and what is left when a document or
// the registry goes first.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editors/pixel/paletteshow.h"
#include "model/files/notices.h"
#include "model/files/registry.h"
#include "model/map/mwv.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"
#include "support/harness.h"

namespace {

// Writes down what it hears, one letter a notice: c(hanged), s(aved),
// r(eplaced).
class recording_listener : public document_listener {
 public:
  void changed(io_file&) override { heard += 'c'; }
  void saved(io_file&) override { heard += 's'; }
  void replaced(io_file&, const filepath&) override { heard += 'r'; }
  std::string heard;
};

using registry_test = testing_support::machine_test;

TEST_F(registry_test, a_registered_map_brings_its_tile_sets_and_palette_and_they_are_heard) {
  document_registry documents;
  recording_listener listener;
  documents.listen(&listener);
  documents.listen(&listener);  // once is enough
  mapweave map;
  documents.add(map);
  EXPECT_EQ(documents.withidentity(map.getidentity()), &map);
  for (tileweave& set : map.tilesets) EXPECT_EQ(documents.withidentity(set.getidentity()), &set);
  EXPECT_EQ(documents.withidentity(map.palette.getidentity()), &map.palette);
  int count = 0;
  for (io_file* d = documents.firstdocument(); d; d = d->nextdocument()) ++count;
  EXPECT_EQ(count, MAXTWVS + 2);

  map.tilesets[3].markchanged();
  map.palette.forgetfile();
  map.markunsaved();
  EXPECT_EQ(listener.heard, "crc");
}

// One that stops listening hears nothing more; one that listens again
// while it still listens, behind the slot the other left, is not heard twice.
TEST_F(registry_test, a_listener_that_stops_hears_nothing_and_one_listening_again_hears_once) {
  document_registry documents;
  recording_listener leaving;
  recording_listener staying;
  documents.listen(&leaving);
  documents.listen(&staying);
  documents.unlisten(&leaving);
  documents.listen(&staying);
  tileweave set;
  documents.add(set);
  set.markchanged();
  EXPECT_EQ(leaving.heard, "");
  EXPECT_EQ(staying.heard, "c");
}

TEST_F(registry_test, a_document_is_told_and_found_only_in_the_registry_it_is_in) {
  document_registry first;
  document_registry second;
  recording_listener hears_first;
  recording_listener hears_second;
  first.listen(&hears_first);
  second.listen(&hears_second);
  tileweave set;
  set.markchanged();  // in no registry: nobody hears it
  EXPECT_EQ(first.withidentity(set.getidentity()), nullptr);

  first.add(set);
  second.add(set);  // leaves the first
  set.markchanged();
  EXPECT_EQ(hears_first.heard, "");
  EXPECT_EQ(hears_second.heard, "c");
  EXPECT_EQ(first.withidentity(set.getidentity()), nullptr);
  EXPECT_EQ(second.withidentity(set.getidentity()), &set);
  EXPECT_EQ(set.getregistry(), &second);

  long gone = 0;
  {
    tileweave shortlived;
    second.add(shortlived);
    gone = shortlived.getidentity();
  }
  EXPECT_EQ(second.withidentity(gone), nullptr);
  EXPECT_EQ(second.firstdocument(), &set);
}

// Only the listener that leaves stops hearing, from whichever slot; one
// that never listened takes nobody's place away.
TEST_F(registry_test, a_listener_that_leaves_hears_nothing_more_and_the_others_go_on) {
  recording_listener stranger;
  for (int leaving = 0; leaving < document_registry::LISTENERS; ++leaving) {
    SCOPED_TRACE(leaving);
    document_registry documents;
    recording_listener listeners[document_registry::LISTENERS];
    for (recording_listener& l : listeners) documents.listen(&l);
    tileweave set;
    documents.add(set);
    documents.unlisten(&stranger);
    documents.unlisten(&listeners[leaving]);
    set.markchanged();
    for (int k = 0; k < document_registry::LISTENERS; ++k)
      EXPECT_EQ(listeners[k].heard, k == leaving ? "" : "c") << "listener " << k;
  }
}

// A listener that listens again while another left before it is still
// told once.
TEST_F(registry_test, a_listener_is_not_added_twice_after_an_earlier_one_left) {
  document_registry documents;
  recording_listener first;
  recording_listener second;
  documents.listen(&first);
  documents.listen(&second);
  documents.unlisten(&first);
  documents.listen(&second);
  tileweave set;
  documents.add(set);
  set.markchanged();
  EXPECT_EQ(second.heard, "c");
}

TEST_F(registry_test, a_registry_that_goes_first_leaves_its_documents_in_none) {
  tileweave set;
  auto listener = std::make_unique<recording_listener>();
  {
    document_registry documents;
    documents.listen(listener.get());
    documents.add(set);
  }
  listener.reset();
  EXPECT_EQ(set.getregistry(), nullptr);
  EXPECT_EQ(set.nextdocument(), nullptr);
  set.markchanged();  // tells nobody, and reaches no registry that is gone
  EXPECT_TRUE(set.getchanged());
}

// The screen shows a palette while both live: whichever goes first, the
// other no longer reaches it.
TEST_F(registry_test, a_palette_and_its_screen_let_go_of_each_other_whichever_goes_first) {
  palette_screen screen;
  {
    hueweave palette;
    showpalette(screen, palette);
    ASSERT_EQ(screen.shown(), &palette);
  }
  EXPECT_EQ(screen.shown(), nullptr);

  hueweave palette;
  {
    palette_screen shortlived;
    showpalette(shortlived, palette);
    ASSERT_EQ(shortlived.shown(), &palette);
  }
  palette.setcolor(70, rgbcolor{1, 2, 3});  // shown nowhere: no screen to tell
  EXPECT_EQ(palette.getcolor(70).red, 1);

  hueweave other;
  showpalette(screen, palette);
  showpalette(screen, other);
  EXPECT_EQ(screen.shown(), &other);
  palette.forgetfile();
  EXPECT_EQ(screen.shown(), &other);
}

// The documents' notices go to the hearer that came last while it lives,
// then back to the one before it, and at the end to nobody.
std::string notices_heard;
void hear_outer(const char* message) { notices_heard += std::string("outer:") + message + ";"; }
void hear_inner(const char* message) { notices_heard += std::string("inner:") + message + ";"; }

TEST(notices_test, a_hearer_that_goes_hands_the_notices_back_to_the_one_before) {
  notices_heard.clear();
  {
    const notices_heard_by outer(hear_outer);
    {
      const notices_heard_by inner(hear_inner);
      notice("one");
    }
    notice("two");
  }
  notice("three");
  EXPECT_EQ(notices_heard, "inner:one;outer:two;");
}

}  // namespace
