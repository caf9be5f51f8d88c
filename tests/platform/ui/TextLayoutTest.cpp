/*
 * Lays out short strings with the default font and checks line counts, glyph rectangles and atlas
 * pixels. Lay gathers the settings and runs LayoutText, and Bounds reduces the glyphs to one box
 * to hold against the requested rectangle. The limits carry some slack because that box follows
 * the glyph rectangles, which need not touch the edges of the line.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"

using namespace fd;

namespace {

struct Box {
  // Starts inside out so that the first glyph sets all four sides; with no glyphs it stays
  // inverted.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Box Bounds(const TextLayoutResult& r) {
  Box b;
  for (const LaidGlyph& g : r.glyphs) {
    b.x0 = std::min(b.x0, g.x0);
    b.y0 = std::min(b.y0, g.y0);
    b.x1 = std::max(b.x1, g.x1);
    b.y1 = std::max(b.y1, g.y1);
  }
  return b;
}

class TextLayoutTest : public testing::Test {
 protected:
  void SetUp() override {
    font = Font::Default();
    // A fatal failure here keeps the test body from running, so the tests can use font without
    // checking it.
    ASSERT_NE(font, nullptr) << "DejaVu Sans is missing";
  }
  TextLayoutResult Lay(const std::string& text, float w, float h, TextAlignment a = TextAlignment::TopLeft,
                       bool wrap = true, int px = 20) {
    TextSettings st;
    st.pixelSize = px;
    st.width = w;
    st.height = h;
    st.alignment = a;
    st.wrap = wrap;
    TextLayoutResult r;
    LayoutText(*font, text, st, r);
    return r;
  }
  Font* font = nullptr;
};

}  // namespace

TEST_F(TextLayoutTest, WrapsAtSpacesInsideTheRectangle) {
  std::string text = "Find a way out. Don't let her catch you.";
  TextLayoutResult one = Lay(text, 2000, 100);
  EXPECT_EQ(one.lines, 1);
  TextLayoutResult wrapped = Lay(text, 150, 400);
  EXPECT_GE(wrapped.lines, 3);
  EXPECT_LE(Bounds(wrapped).x1, 150.5f);
  EXPECT_EQ(wrapped.glyphs.size(), one.glyphs.size()) << "wrapping drops only spaces";
  // Without wrap the line runs past the rectangle.
  TextLayoutResult unwrapped = Lay(text, 150, 400, TextAlignment::TopLeft, false);
  EXPECT_EQ(unwrapped.lines, 1);
  EXPECT_GT(Bounds(unwrapped).x1, 150.0f);
  // A word wider than the rectangle breaks inside.
  TextLayoutResult word = Lay("Inconstitutionnellement", 60, 400);
  EXPECT_GE(word.lines, 3);
  EXPECT_LE(Bounds(word).x1, 61.0f);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlock) {
  const float w = 400, h = 200;
  Box tl = Bounds(Lay("Day 1", w, h, TextAlignment::TopLeft));
  Box c = Bounds(Lay("Day 1", w, h, TextAlignment::Center));
  Box br = Bounds(Lay("Day 1", w, h, TextAlignment::BottomRight));
  EXPECT_LT(tl.x0, 5.0f);
  EXPECT_LT(tl.y0, 10.0f);
  EXPECT_NEAR((c.x0 + c.x1) * 0.5f, w * 0.5f, 3.0f);
  EXPECT_NEAR((c.y0 + c.y1) * 0.5f, h * 0.5f, 6.0f);
  EXPECT_NEAR(br.x1, w, 3.0f);
  // The tail of the y reaches below the baseline, which brings the box close to the bottom edge:
  // between 190 and 201 for h = 200.
  EXPECT_GT(br.y1, h - 10.0f);
  EXPECT_LE(br.y1, h + 1.0f);
}

TEST_F(TextLayoutTest, LineBreaksAndEmptyText) {
  // An empty line counts too: a, b, nothing, c. In the next check the closing line break opens a
  // second line.
  EXPECT_EQ(Lay("a\nb\n\nc", 500, 500).lines, 4);
  EXPECT_EQ(Lay("a\n", 500, 500).lines, 2);
  EXPECT_TRUE(Lay("", 500, 500).glyphs.empty());
  EXPECT_TRUE(Lay("   ", 500, 500).glyphs.empty());
  // Malformed UTF-8 becomes a replacement glyph, never a crash.
  std::vector<int> cps;
  // C3 needs a continuation byte but meets '(', so it becomes U+FFFD and '(' is still read by
  // itself. E2 82 AC is a whole sequence, U+20AC, and F0 is cut off by the end.
  DecodeUtf8("a\xC3(\xE2\x82\xAC\xF0", cps);
  EXPECT_EQ(cps, (std::vector<int>{'a', 0xFFFD, '(', 0x20AC, 0xFFFD}));
}

TEST_F(TextLayoutTest, GlyphsAreBakedWithCoverageInTheAtlas) {
  TextLayoutResult r = Lay("W", 100, 100, TextAlignment::TopLeft, true, 48);
  ASSERT_EQ(r.glyphs.size(), 1u);
  const LaidGlyph& g = r.glyphs[0];
  ASSERT_NE(g.page, nullptr);
  int covered = 0, total = 0;
  for (float v = g.v0; v < g.v1; v += 1.0f / Font::kPageSize)
    for (float u = g.u0; u < g.u1; u += 1.0f / Font::kPageSize) {
      int x = static_cast<int>(u * Font::kPageSize), y = static_cast<int>(v * Font::kPageSize);
      covered += g.page->Texel(x, y)[3] > 128 ? 1 : 0;
      ++total;
    }
  // A blank cell fails the first check and a solid block the second.
  EXPECT_GT(covered, total / 5);
  EXPECT_LT(covered, total);
  // Asking again reuses the baked glyph.
  std::uint32_t version = g.page->version;
  Lay("W", 100, 100, TextAlignment::TopLeft, true, 48);
  EXPECT_EQ(g.page->version, version);
}
