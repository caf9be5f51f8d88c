// What the UI draws, checked pixel by pixel on the CPU rasteriser.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/SoftRaster.h"
#include "tests/platform/ui/UiTestKit.h"

using namespace fd;
using fd::test::CountRed;
using fd::test::Rasterise;
using fd::test::SoftImage;
using fd::test::UiWorld;

namespace {

// Tests set component fields directly and call Frame to see the effect. gtest makes a new fixture
// for each test, so the world and its scene start fresh every time.
class UiPixels : public testing::Test {
 protected:
  SoftImage Frame() {
    // The frame has to run before the draw list is read, or the picture would show the state from
    // before the test's last change.
    ui.Step();
    return Rasterise(*ui.ui().drawList(), Screen::width(), Screen::height());
  }
  UiWorld ui;
};

// The box starts inverted, so the first bright pixel sets all four bounds. With count 0 it stays
// inverted (x1 is -1) and its edges mean nothing, so check count first.
struct Bright {
  int count = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  float peak = 0;
};
// Judges by the green channel, which suits white text on black. The bounds are inclusive: a single
// bright pixel at x 5 gives x0 = x1 = 5.
Bright BrightPixels(const SoftImage& img, float threshold = 0.25f) {
  Bright b;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      float v = img.at(x, y).g;
      // Taken before the threshold test, so peak covers dim pixels too and does not depend on the
      // threshold passed in.
      b.peak = std::max(b.peak, v);
      if (v <= threshold) continue;
      ++b.count;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  return b;
}

}  // namespace

TEST_F(UiPixels, FillAmountCoversItsShareOfTheRectangle) {
  // A 200 x 100 red image at (100, 100) on a black screen.
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    const char* picture;
    // Right and bottom are exclusive, as CountRed takes them: 100 to 200 is 100 columns.
    int x0, y0, x1, y1;  // the part expected red
  };
  // Origin 0 fills from the left or the bottom, origin 1 from the right or the top. Vertical from
  // the top at 0.25 covers 0.25 * 100 = 25 rows, y 100 to 125. Cases with a picture and without
  // one must cover the same pixels.
  const Case cases[] = {
      {FillMethod::Horizontal, 0, 0.5f, "", 100, 100, 200, 200},
      {FillMethod::Horizontal, 0, 0.5f, "white", 100, 100, 200, 200},
      {FillMethod::Horizontal, 1, 0.5f, "", 200, 100, 300, 200},
      {FillMethod::Vertical, 0, 0.5f, "", 100, 150, 300, 200},
      {FillMethod::Vertical, 1, 0.25f, "white", 100, 100, 300, 125},
      {FillMethod::Radial, 0, 0.25f, "", 200, 100, 300, 150},  // clockwise from the top: top-right
      {FillMethod::Radial, 0, 0.5f, "white", 200, 100, 300, 200},
      {FillMethod::None, 0, 0.5f, "", 100, 100, 300, 200},
  };
  Image* image = nullptr;
  ui.world.Build([&](Scene& s) {
    image = UiWorld::Fill(UiWorld::Element(s, UiWorld::PixelCanvas(s), 100, 100, 200, 100), {1, 0, 0, 1});
  });
  // One image serves all the cases, so each turn sets all four fields; one left out would carry
  // over from the case before.
  for (const Case& c : cases) {
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillAmount = c.amount;
    image->picture.name = c.picture;
    SoftImage img = Frame();
    int expected = (c.x1 - c.x0) * (c.y1 - c.y0);
    // The two counts work together: inside equal to the area means no holes, and the whole screen
    // equal to the same area means no spill.
    int inside = CountRed(img, c.x0, c.y0, c.x1, c.y1);
    int everywhere = CountRed(img, 0, 0, img.width, img.height);
    SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(c.method) << " origin " << c.origin
                                    << " amount " << c.amount << " picture '" << c.picture << "'");
    EXPECT_EQ(inside, expected);
    EXPECT_EQ(everywhere, expected) << "nothing outside the filled part";
  }
  // The last case left the method at None, which draws the full rectangle whatever the amount, so
  // a fill of 0 needs a real method again.
  image->fillMethod = FillMethod::Horizontal;
  image->fillAmount = 0;
  EXPECT_EQ(CountRed(Frame(), 0, 0, 1280, 720), 0);
}

// Follows one label through layout, a fade on game time, a pause and a fade on real time. The
// stages build on each other, so their order matters.
TEST_F(UiPixels, LabelRendersInItsRectangleAndFadesOnTheGameClock) {
  Text* label = nullptr;
  ui.world.Build([&](Scene& s) {
    SceneObject* o = UiWorld::Element(s, UiWorld::PixelCanvas(s), 340, 200, 600, 200, "Day");
    label = o->AddComponent<Text>();
    label->text = "Day 1";
    label->fontSize = 80;
    label->alignment = TextAlignment::Center;
  });
  SoftImage first = Frame();
  fd::test::DumpIfAsked(first, "label.png");
  Bright b = BrightPixels(first);
  ASSERT_GT(b.count, 1500) << "the text draws";
  EXPECT_GT(b.peak, 0.99f);
  // Inside the rectangle, centred in it.
  EXPECT_GE(b.x0, 340);
  // Strictly less, because x1 is the last bright column and the rectangle ends before 340 + 600 =
  // 940.
  EXPECT_LT(b.x1, 940);
  EXPECT_GE(b.y0, 200);
  EXPECT_LT(b.y1, 400);
  // The rectangle's centre is 340 + 300 = 640 across and 200 + 100 = 300 down. The vertical
  // tolerance is wider because the ink of these letters need not be centred in the line's height.
  EXPECT_NEAR((b.x0 + b.x1) * 0.5f, 640.0f, 6.0f);
  EXPECT_NEAR((b.y0 + b.y1) * 0.5f, 300.0f, 12.0f);
  // About as wide as "Day 1" at 80 px (its advances sum to about 190 px).
  EXPECT_GT(b.x1 - b.x0, 150);
  EXPECT_LT(b.x1 - b.x0, 230);

  label->CrossFadeAlpha(0.0f, 1.0f);
  ui.world.RunFor(0.5f);
  // White text over black makes the peak equal to the label's alpha, so halfway through the
  // one-second fade it should be near 0.5.
  float half = BrightPixels(Frame(), 0.02f).peak;
  EXPECT_GT(half, 0.40f);
  EXPECT_LT(half, 0.60f);
  // Paused, the fade waits; a fade on real time does not.
  GameClock().timeScale = 0;
  // If the fade still ran during these 30 frames, the peak would drop well below the value kept in
  // half.
  ui.Step(30);
  EXPECT_NEAR(BrightPixels(Frame(), 0.02f).peak, half, 0.02f);
  GameClock().timeScale = 1;
  // 0.5 s before the pause and 0.6 s after it add up to more than the fade's one second.
  ui.world.RunFor(0.6f);
  EXPECT_EQ(BrightPixels(Frame(), 0.02f).count, 0) << "faded out";

  // The third argument puts the fade on real time, so it must finish while the game clock stands
  // still.
  label->CrossFadeAlpha(1.0f, 0.5f, true);
  GameClock().timeScale = 0;
  ui.Step(40);
  GameClock().timeScale = 1;
  EXPECT_GT(BrightPixels(Frame()).peak, 0.99f);
}

TEST_F(UiPixels, ScreenCanvasScalesFromItsReferenceResolution) {
  // 1920 x 1080 reference on a 1280 x 720 screen: two thirds of a pixel per unit.
  RectTransform* corner = nullptr;
  ui.world.Build([&](Scene& s) {
    SceneObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    SceneObject* o = s.CreateObject("Corner", canvas);
    corner = o->AddComponent<RectTransform>();
    // Anchors and pivot at the top-right corner make the position an inset from that corner,
    // whatever the screen size.
    corner->anchorMin = corner->anchorMax = corner->pivot = {1, 1};
    corner->anchoredPosition = {-30, -30};
    corner->sizeDelta = {300, 150};
    UiWorld::Fill(o, {1, 0, 0, 1});
  });
  SoftImage img = Frame();
  // At two thirds scale the right edge is 1280 - 20 = 1260, the left 1260 - 200 = 1060, the top 20
  // and the bottom 20 + 100 = 120.
  EXPECT_EQ(CountRed(img, 1060, 20, 1260, 120), 200 * 100);
  EXPECT_EQ(CountRed(img, 0, 0, 1280, 720), 200 * 100);
  EXPECT_FLOAT_EQ(corner->pixelsPerUnit(), 2.0f / 3.0f);
  // The window grows: the corner follows.
  Screen::Set(1920, 1080);
  img = Frame();
  // The scale is now 1, so the same units read as pixels: 1920 - 30 = 1890 on the right and 1890 -
  // 300 = 1590 on the left.
  EXPECT_EQ(CountRed(img, 1590, 30, 1890, 180), 300 * 150);
}

TEST_F(UiPixels, WorldCanvasIsProjectedThroughTheMainView) {
  MainView view;
  view.valid = true;
  // The camera sits at the origin looking along +z; the view matrix is the inverse of its
  // placement.
  view.view = Mat4::TRS({0, 0, 0}, Quat::Identity(), Vec3::One()).Inverse();
  view.projection = Mat4::Perspective(60.0f, 1280.0f / 720.0f, 0.1f, 100.0f);
  Screen::SetMainView(view);
  Canvas* canvas = nullptr;
  ui.world.Build([&](Scene& s) {
    // A 1 x 1 unit marker 10 units ahead, right of the view's centre by 1 unit.
    SceneObject* o = s.CreateObject("Marker");
    o->SetPosition({1, 0, 10});
    o->SetLocalScale({0.01f, 0.01f, 0.01f});
    canvas = o->AddComponent<Canvas>();
    canvas->renderMode = CanvasRenderMode::WorldSpace;
    o->AddComponent<RectTransform>();
    SceneObject* image = s.CreateObject("Image", o);
    auto* rt = image->AddComponent<RectTransform>();
    // Anchors at opposite corners with a zero sizeDelta stretch the image over its whole parent.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    UiWorld::Fill(image, {1, 0, 0, 1});
  });
  SoftImage img = Frame();
  Vec3 centre = Screen::WorldToScreenPoint({1, 0, 10});
  Vec3 edge = Screen::WorldToScreenPoint({1.5f, 0, 10});
  // Half the marker's width in pixels, from its centre to a point 0.5 units to the right at the
  // same depth.
  float half = edge.x - centre.x;
  ASSERT_GT(half, 10.0f);
  int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y), h = static_cast<int>(half);
  EXPECT_GT(cx, 640);
  // Two pixels are cut from each side, so truncating to whole pixels cannot push the sample past
  // the marker's edge. With h = 31 the square is 58 x 58, or 3364 pixels.
  EXPECT_EQ(CountRed(img, cx - h + 2, cy - h + 2, cx + h - 2, cy + h - 2), (2 * h - 4) * (2 * h - 4));
  EXPECT_EQ(CountRed(img, 0, 0, cx - h - 2, 720), 0);
  // A marker whose canvas is switched off draws nothing; one behind the camera neither.
  canvas->SetEnabled(false);
  EXPECT_EQ(CountRed(Frame(), 0, 0, 1280, 720), 0);
  canvas->SetEnabled(true);
  canvas->gameObject().SetPosition({0, 0, -10});
  EXPECT_EQ(CountRed(Frame(), 0, 0, 1280, 720), 0);
  // The view is static state in Screen rather than part of this fixture, so the test hands back an
  // empty one.
  Screen::SetMainView(MainView{});
}

TEST_F(UiPixels, CanvasGroupAlphaAndDisabledTintDarkenTheDrawing) {
  CanvasGroup* group = nullptr;
  Button* button = nullptr;
  ui.world.Build([&](Scene& s) {
    SceneObject* canvas = UiWorld::PixelCanvas(s);
    group = canvas->AddComponent<CanvasGroup>();
    SceneObject* o = UiWorld::Element(s, canvas, 0, 0, 50, 50);
    UiWorld::Fill(o, {1, 1, 1, 1});
    button = o->AddComponent<Button>();
  });
  EXPECT_NEAR(Frame().at(25, 25).g, 1.0f, 0.01f);
  group->alpha = 0.5f;
  // White at alpha 0.5 over black gives 1 * 0.5 + 0 * 0.5 = 0.5.
  EXPECT_NEAR(Frame().at(25, 25).g, 0.5f, 0.01f);
  // Not interactable: the disabled colour, 0.78 at half alpha.
  group->alpha = 1.0f;
  // The group is back at full alpha, so the darkening measured next comes from the button's tint
  // alone: 0.78 * 0.5 = 0.39.
  button->interactable = false;
  EXPECT_NEAR(Frame().at(25, 25).g, 0.78f * 0.5f, 0.01f);
}
