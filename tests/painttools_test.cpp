// The paint tools on small pictures drawn as text: '.' is colour 1, '#'
// colour 9, 'o' colour 5 (the colour painted), a digit that colour, and
// 'x' a hole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/pixel/painttools.h"

namespace {

constexpr unsigned char PAINT = 5;

// Turns rows of text into a picture and back, so that a test can state its input and its expected
// result in the same signs. It owns the bytes and hole flags that the tools work on through
// view().
struct drawn {
  // The first row sets the width, so there must be at least one row and all must be equally long.
  explicit drawn(const std::vector<std::string>& rows)
      : width(static_cast<int>(rows[0].size())), height(static_cast<int>(rows.size())) {
    for (const std::string& row : rows)
      for (char c : row) {
        holes.push_back(c == 'x');
        // A hole gets byte 0 as well as its flag. The digits 1, 5 and 9 are the same colours as
        // '.', 'o' and '#', and rows() gives them back as those signs.
        bytes.push_back(c == 'x' ? 0 : c == '.' ? 1 : c == '#' ? 9 : c == 'o' ? PAINT : c - '0');
      }
  }
  // The view points into this object's vectors, so it must not outlive the object.
  pictureview view() { return {width, height, bytes.data(), holes.data()}; }
  std::vector<std::string> rows() const {
    std::vector<std::string> out(height);
    for (int i = 0; i < width * height; ++i) {
      const int v = bytes[i];
      // The hole flag is looked at before the byte, so a hole reads as 'x' whatever colour lies
      // under it. Other colours must be 0 to 9 to fit in one character. With a width of 6, index 8
      // lands in row 1 as its third character.
      out[i / width] += holes[i]     ? 'x'
                        : v == 1     ? '.'
                        : v == 9     ? '#'
                        : v == PAINT ? 'o'
                                     : static_cast<char>('0' + v);
    }
    return out;
  }
  int width;
  int height;
  std::vector<unsigned char> bytes;
  std::vector<unsigned char> holes;
};

// Both corners belong to the rectangle, so a single pixel reads "2,1 to 2,1". Every empty
// rectangle gives the same word, which keeps the tests from depending on the edges it happens to
// hold.
std::string text(const pixelrect& r) {
  if (r.empty()) return "empty";
  return std::to_string(r.left) + "," + std::to_string(r.top) + " to " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Three points make two lines that share (3, 0), so the stroke covers 7 pixels and not 8.
constexpr pixelpoint CORNER[] = {{0, 0}, {3, 0}, {3, 3}};
constexpr pixelpoint ONE_REPORT[] = {{5, 3}};

const std::vector<std::string> BLANK = {"......", "......", "......", "......"};

// The tools of one colour: the pixels each paints and the rectangle it
// says it painted, cut to the picture, never into a hole.
TEST(painttools_test, each_tool_paints_its_pixels_and_says_where) {
  // Coordinates are inclusive and may lie off the picture. The box {-1, -1, 2, 2} loses its top
  // and left edges, which leaves column 2 and row 2, while {3, 1, 2, 1} has its right edge before
  // its left and paints nothing. A hole inside a line does not split the rectangle: the line from
  // x = -2 to 4 reports 0 to 4 although pixel 2 is a hole.
  const struct {
    const char* name;
    std::vector<std::string> before;
    // A plain function pointer, so the lambdas in the table can capture nothing; PAINT and the
    // point arrays are within their reach because they stand at namespace scope.
    pixelrect (*paint)(pictureview&);
    std::vector<std::string> after;
    const char* painted;
  } cases[] = {
      // clang-format off
      {"dot", BLANK, [](pictureview& p) { return paintdot(p, 2, 1, PAINT); },
       {"......", "..o...", "......", "......"}, "2,1 to 2,1"},
      {"dot outside", BLANK, [](pictureview& p) { return paintdot(p, 6, 0, PAINT); }, BLANK, "empty"},
      {"dot on a hole", {"..x...", "......", "......", "......"},
       [](pictureview& p) { return paintdot(p, 2, 0, PAINT); }, {"..x...", "......", "......", "......"},
       "empty"},
      {"shallow line", BLANK, [](pictureview& p) { return paintline(p, 0, 0, 4, 1, PAINT); },
       {"oo....", "..ooo.", "......", "......"}, "0,0 to 4,1"},
      {"steep line, backwards", BLANK, [](pictureview& p) { return paintline(p, 2, 3, 1, 0, PAINT); },
       {".o....", ".o....", "..o...", "..o..."}, "1,0 to 2,3"},
      {"line from outside, over a hole", {"..x...", "......", "......", "......"},
       [](pictureview& p) { return paintline(p, -2, 0, 4, 0, PAINT); },
       {"ooxoo.", "......", "......", "......"}, "0,0 to 4,0"},
      {"stroke round a corner", BLANK, [](pictureview& p) { return paintstroke(p, CORNER, 3, PAINT); },
       {"oooo..", "...o..", "...o..", "...o.."}, "0,0 to 3,3"},
      {"stroke of one report", BLANK, [](pictureview& p) { return paintstroke(p, ONE_REPORT, 1, PAINT); },
       {"......", "......", "......", ".....o"}, "5,3 to 5,3"},
      {"box outline", BLANK, [](pictureview& p) { return paintbox(p, {1, 0, 4, 3}, PAINT); },
       {".oooo.", ".o..o.", ".o..o.", ".oooo."}, "1,0 to 4,3"},
      {"box past the corner", BLANK, [](pictureview& p) { return paintbox(p, {-1, -1, 2, 2}, PAINT); },
       {"..o...", "..o...", "ooo...", "......"}, "0,0 to 2,2"},
      {"filled box", BLANK, [](pictureview& p) { return fillbox(p, {1, 1, 3, 2}, PAINT); },
       {"......", ".ooo..", ".ooo..", "......"}, "1,1 to 3,2"},
      {"filled box of no width", BLANK, [](pictureview& p) { return fillbox(p, {3, 1, 2, 1}, PAINT); }, BLANK,
       "empty"},
      // clang-format on
  };
  for (const auto& c : cases) {
    // Each case draws its own picture, so no paint carries over from the case before.
    drawn d(c.before);
    pictureview view = d.view();
    const pixelrect painted = c.paint(view);
    EXPECT_EQ(d.rows(), c.after) << c.name;
    EXPECT_EQ(text(painted), c.painted) << c.name;
  }
}

// A fill is 4-connected: a stepped outline, whose pixels touch only at
// their corners, closes it on either side and in either direction.
TEST(painttools_test, a_fill_takes_its_region_and_nothing_past_its_edges) {
  // The wall runs from (2, 0) to (6, 4) and its pixels meet only diagonally. A fill that also
  // stepped diagonally would slip through between them and reach the other side.
  const std::vector<std::string> falling = {"..#.....", "...#....", "....#...", ".....#..", "......#."};
  const std::vector<std::string> rising = {"......#.", ".....#..", "....#...", "...#....", "..#....."};
  const pixelrect whole{0, 0, 7, 4};
  // The rectangle expected is that of the pixels painted, not of the bounds: below the falling
  // step the fill ends at column 5, though the bounds reach column 7.
  const struct {
    const char* name;
    std::vector<std::string> before;
    int x, y;
    // The edges are inclusive: {2, 1, 5, 3} allows 4 columns and 3 rows, so 12 pixels. A start
    // outside them paints nothing, even when the pixel itself could be filled.
    pixelrect bounds;
    std::vector<std::string> after;
    const char* painted;
  } cases[] = {
      // clang-format off
      {"below a falling step", falling, 0, 4, whole,
       {"oo#.....", "ooo#....", "oooo#...", "ooooo#..", "oooooo#."}, "0,0 to 5,4"},
      {"above a falling step", falling, 7, 0, whole,
       {"..#ooooo", "...#oooo", "....#ooo", ".....#oo", "......#o"}, "3,0 to 7,4"},
      {"above a rising step", rising, 0, 0, whole,
       {"oooooo#.", "ooooo#..", "oooo#...", "ooo#....", "oo#....."}, "0,0 to 5,4"},
      {"below a rising step", rising, 7, 4, whole,
       {"......#o", ".....#oo", "....#ooo", "...#oooo", "..#ooooo"}, "3,0 to 7,4"},
      {"within bounds", {"........", "........", "........", "........", "........"}, 3, 2, {2, 1, 5, 3},
       {"........", "..oooo..", "..oooo..", "..oooo..", "........"}, "2,1 to 5,3"},
      {"up to a wall of holes", {"...x....", "...x....", "...x....", "...x....", "...x...."}, 0, 0, whole,
       {"ooox....", "ooox....", "ooox....", "ooox....", "ooox...."}, "0,0 to 2,4"},
      {"a colour of its own only", {"..#.....", ".###....", "..#..2..", "........", "........"}, 2, 1, whole,
       {"..o.....", ".ooo....", "..o..2..", "........", "........"}, "1,0 to 3,2"},
      {"pressed on a hole", {"x.......", "........", "........", "........", "........"}, 0, 0, whole,
       {"x.......", "........", "........", "........", "........"}, "empty"},
      {"pressed on the colour", {"o.......", "........", "........", "........", "........"}, 0, 0, whole,
       {"o.......", "........", "........", "........", "........"}, "empty"},
      {"pressed outside its bounds", {"........", "........", "........", "........", "........"}, 0, 0,
       {2, 1, 5, 3}, {"........", "........", "........", "........", "........"}, "empty"},
      // clang-format on
  };
  for (const auto& c : cases) {
    drawn d(c.before);
    pictureview view = d.view();
    // One slot for each pixel, 40 for these pictures of 8 by 5.
    std::vector<int> queue(d.bytes.size());
    // Every pixel starts out marked, so a fill that did not reset the marks itself would take them
    // all as visited.
    std::vector<unsigned char> seen(d.bytes.size(), 1);  // left over from an earlier fill
    const pixelrect painted = fillarea(view, c.x, c.y, PAINT, c.bounds, queue.data(), seen.data());
    EXPECT_EQ(d.rows(), c.after) << c.name;
    EXPECT_EQ(text(painted), c.painted) << c.name;
  }
}

// A clip taken over the picture's edge and a hole has colour 0 there; put
// back, it writes colour 0 like any other and leaves out what falls
// outside or on a hole.
TEST(painttools_test, a_clip_is_taken_and_put_down_pixel_for_pixel) {
  drawn from({"2346", "3x78", "4602"});
  // The bytes start as 7, so the zeros expected below show that takeclip writes the places it
  // finds no pixel for instead of skipping them.
  std::vector<unsigned char> bytes(9, 7);
  // The clip has no hole flags of its own; a hole in the source can reach it only as colour 0.
  pictureview clip{3, 3, bytes.data(), nullptr};
  // Columns 2 to 4 and rows 1 to 3 are asked for, but the picture ends at column 3 and row 2. That
  // leaves 7, 8 and 0, 2 as real pixels, with zeros for the rest.
  takeclip(from.view(), 2, 1, clip);
  EXPECT_EQ(bytes, (std::vector<unsigned char>{7, 8, 0, 0, 2, 0, 0, 0, 0}));
  // The same clip is used again, so each byte of the first take has to be replaced. The second 0
  // is now the hole at (1, 1).
  takeclip(from.view(), 0, 1, clip);
  EXPECT_EQ(bytes, (std::vector<unsigned char>{3, 0, 7, 4, 6, 0, 0, 0, 0}));

  drawn onto({"......", "...x..", "......"});
  pictureview view = onto.view();
  const pixelrect put = putclip(view, clip, 2, 1);
  // The clip's last row falls below the picture and its 0 at (3, 1) meets a hole. The 0 at (4, 2)
  // replaces colour 1, which shows that colour 0 is not treated as transparent.
  EXPECT_EQ(onto.rows(), (std::vector<std::string>{"......", "..3x7.", "..460."}));
  EXPECT_EQ(text(put), "2,1 to 4,2");
  // Column 6 is the first one past a picture 6 wide, so no column of the clip lands on it.
  EXPECT_EQ(text(putclip(view, clip, 6, 0)), "empty") << "wholly outside";
}

}  // namespace
