// UI: rect layout from anchors and pivots at two window sizes, hit tests, clicks, listener
// changes during a click, and the UI fields as files and dumps see them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine_types.h"
#include "platform/input/input.h"
#include "platform/loop/world.h"
#include "platform/ui/ui_system.h"
#include "support/test_support.h"

namespace sbs {
namespace {

// Sizes and positions are in the canvas's reference pixels, with y pointing up. `size` is added to
// the span between the two anchors: with equal anchors it is the size itself, while with anchors
// at 0 and 1 a value of -100 leaves a margin of 50 on each side.
RectTransform* placeUi(Node* n, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size, Vec2 pos) {
  auto* rt = n->addComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = pivot;
  rt->sizeDelta = size;
  rt->anchoredPosition = pos;
  return rt;
}

// The tolerance is a thousandth of a pixel, so float rounding in the scale passes but a layout
// that is off by half a pixel fails.
void expectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.width, want.width, 1e-3f);
  EXPECT_NEAR(got.height, want.height, 1e-3f);
}

// --- layout ----------------------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  // Anchors are fractions of the parent and the pivot a fraction of the widget itself, both
  // counted from the bottom left. The expected rects below are in window pixels counted from the
  // top left, so y flips between input and result.
  Vec2 anchorMin, anchorMax, pivot, size, pos;
  Rect portrait;  // 540 x 960: one reference pixel is half a window pixel
  Rect square;    // 1080 x 1080: width ratio 1, height ratio 0.5625, blended to 0.75
};

// Worked through for "bottom centre" at 540 x 960: the scale of 0.5 turns 400x200 into 200x100.
// The anchor is at x 270 and the centred pivot puts the left edge at 170. The offset of 100 lifts
// the bottom edge 50 pixels to 910, so the top is at 810.
const LayoutCase kLayouts[] = {
    {"bottom centre",
     {0.5f, 0},
     {0.5f, 0},
     {0.5f, 0},
     {400, 200},
     {0, 100},
     {170, 810, 200, 100},
     {390, 855, 300, 150}},
    {"stretched with a 50 px margin",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {-100, -100},
     {0, 0},
     {25, 25, 490, 910},
     {37.5f, 37.5f, 1005, 1005}},
    {"top left corner",
     {0, 1},
     {0, 1},
     {0, 1},
     {100, 50},
     {20, -30},
     {10, 15, 50, 25},
     {15, 22.5f, 75, 37.5f}},
};

TEST(UiLayout, AnchorsPivotAndOffsetAtTwoWindowSizes) {
  for (const LayoutCase& c : kLayouts) {
    for (const bool square : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (square ? " on 1080x1080" : " on 540x960"));
      WorldSettings settings;
      settings.screenSize = square ? Vec2(1080, 1080) : Vec2(540, 960);
      test::TestWorld tw(settings);
      auto scene = std::make_unique<Scene>("ui");
      Node* canvas = scene->addRoot("Canvas");
      canvas->addComponent<Canvas>();
      Node* n = canvas->addChild("Widget");
      placeUi(n, c.anchorMin, c.anchorMax, c.pivot, c.size, c.pos);
      tw.world->setScene(std::move(scene));
      expectRect(tw.world->ui().screenRect(*n), square ? c.square : c.portrait);
      // The canvas itself covers the whole window whatever its scale; the scale shows only in the
      // widgets below it.
      expectRect(tw.world->ui().screenRect(*canvas), {0, 0, settings.screenSize.x, settings.screenSize.y});
    }
  }
}

TEST(UiLayout, ChildIsLaidOutInsideItsParentsRect) {
  // A 600x400 panel 100 right of centre; a 200x100 child pinned 10 inside its right edge; a plain
  // node in between (no RectTransform) fills its parent and changes nothing.
  for (const bool square : {false, true}) {
    WorldSettings settings;
    settings.screenSize = square ? Vec2(1080, 1080) : Vec2(540, 960);
    test::TestWorld tw(settings);
    auto scene = std::make_unique<Scene>("ui");
    Node* canvas = scene->addRoot("Canvas");
    canvas->addComponent<Canvas>();
    Node* panel = canvas->addChild("Panel");
    placeUi(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 400}, {100, 0});
    Node* plain = panel->addChild("Group");
    Node* child = plain->addChild("Child");
    // On 540 x 960 the panel spans x 170 to 470. The child's right edge is pinned at 470 - 5 =
    // 465, and its width of 100 puts the left edge at 365. Pivot x must be 1 for the offset to be
    // measured from the right edge.
    placeUi(child, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {200, 100}, {-10, 0});
    tw.world->setScene(std::move(scene));
    expectRect(tw.world->ui().screenRect(*child),
               square ? Rect{682.5f, 502.5f, 150, 75} : Rect{365, 455, 100, 50});
    expectRect(tw.world->ui().screenRect(*plain), tw.world->ui().screenRect(*panel));
  }
}

// A node with SafeArea is laid out in the window less its insets; its siblings without it, and a
// backdrop that fills the window, still reach the edges. Without insets nothing moves.
TEST(UiLayout, SafeAreaKeepsItsNodeClearOfTheInsets) {
  struct Case {
    const char* name;
    Insets inset;
    Rect corner;   // a 100x50 node pinned 20 right, 30 down from the safe area's top left
    Rect stretch;  // a node that fills the safe area
  };
  // 540x960: one reference pixel is half a window pixel.
  for (const Case& c :
       {Case{"no insets", {}, {10, 15, 50, 25}, {0, 0, 540, 960}},
        Case{"a notch on top and a bar below", {47, 0, 34, 0}, {10, 62, 50, 25}, {0, 47, 540, 879}},
        Case{"turned: a notch on the left", {0, 10, 21, 47}, {57, 15, 50, 25}, {47, 0, 483, 939}}}) {
    SCOPED_TRACE(c.name);
    WorldSettings settings;
    settings.screenSize = {540, 960};
    settings.safeArea = c.inset;
    test::TestWorld tw(settings);
    auto scene = std::make_unique<Scene>("ui");
    Node* canvas = scene->addRoot("Canvas");
    canvas->addComponent<Canvas>();
    Node* corner = canvas->addChild("Corner");
    placeUi(corner, {0, 1}, {0, 1}, {0, 1}, {100, 50}, {20, -30});
    corner->addComponent<SafeArea>();
    Node* stretch = canvas->addChild("Stretch");
    placeUi(stretch, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    stretch->addComponent<SafeArea>();
    Node* inner = stretch->addChild("Inner");  // laid out in its parent, which is already safe
    placeUi(inner, {0, 1}, {0, 1}, {0, 1}, {100, 50}, {20, -30});
    Node* backdrop = canvas->addChild("Backdrop");
    placeUi(backdrop, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    tw.world->setScene(std::move(scene));
    expectRect(tw.world->ui().screenRect(*corner), c.corner);
    expectRect(tw.world->ui().screenRect(*stretch), c.stretch);
    expectRect(tw.world->ui().screenRect(*inner), c.corner);
    expectRect(tw.world->ui().screenRect(*backdrop), {0, 0, 540, 960});
  }
}

TEST(UiLayout, MatchFactorChoosesWidthOrHeight) {
  Canvas c;
  const Vec2 wide(2160, 1920);  // twice the reference width, the same height
  c.matchWidthOrHeight = 0.0f;
  EXPECT_FLOAT_EQ(c.scaleFor(wide), 2.0f);
  c.matchWidthOrHeight = 1.0f;
  EXPECT_FLOAT_EQ(c.scaleFor(wide), 1.0f);
  c.matchWidthOrHeight = 0.5f;
  EXPECT_NEAR(c.scaleFor(wide), std::sqrt(2.0f), 1e-5f);
}

// --- hit tests and clicks --------------------------------------------------------------------

// A full-window button "Back", a centred 200x200 "Front" drawn over it, and over both an inactive
// and a non-interactable button of the same size as Front.
class UiButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scene = std::make_unique<Scene>("ui");
    Node* canvas = scene->addRoot("Canvas");
    canvas->addComponent<Canvas>();
    // The order of the addButton calls is the stacking order: a later sibling lies over an earlier
    // one. Hidden and Locked must therefore come after Front, or the hit test would find Front
    // without having to skip them.
    back = addButton(canvas, "Back", {0, 0}, {1, 1}, {0, 0});
    front = addButton(canvas, "Front", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400});
    hidden = addButton(canvas, "Hidden", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400});
    hidden->node()->setActive(false);
    locked = addButton(canvas, "Locked", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400});
    locked->interactable = false;
    tw.world->setScene(std::move(scene));
  }

  Button* addButton(Node* parent, const char* name, Vec2 aMin, Vec2 aMax, Vec2 size) {
    Node* n = parent->addChild(name);
    placeUi(n, aMin, aMax, {0.5f, 0.5f}, size, {0, 0});
    auto* b = n->addComponent<Button>();
    // The listener keeps the bare `name` pointer, so callers must pass text that outlives the
    // button, as the string literals in SetUp do.
    b->addListener([this, name] { clicks.push_back(name); });
    return b;
  }

  void frame() { tw.world->frame(1.0f / 60.0f); }
  // Press at `down`, run `between` (if any), release at `up` a frame later.
  void tap(Vec2 down, Vec2 up, const std::function<void()>& between = {}) {
    // Queued input takes effect in the next frame. The press gets a frame of its own so that
    // `between` runs while the button is held down, and the move is queued ahead of the release so
    // that the release happens at `up`.
    tw.world->input().queuePointerDown(down);
    frame();
    if (between) between();
    tw.world->input().queuePointerMove(up);
    tw.world->input().queuePointerUp();
    frame();
  }

  test::TestWorld tw;  // 540 x 960: Front covers 170..370 x 380..580
  Button *back = nullptr, *front = nullptr, *hidden = nullptr, *locked = nullptr;
  std::vector<std::string> clicks;
  // frontEdge is the last whole pixel inside Front, whose right and bottom edges at 370 and 580
  // are already outside.
  const Vec2 centre{270, 480}, corner{20, 20}, frontEdge{369, 579};
};

TEST_F(UiButtons, HitTestPicksTheTopmostActiveInteractableButton) {
  UiSystem& ui = tw.world->ui();
  EXPECT_EQ(ui.buttonAt(centre), front);
  EXPECT_EQ(ui.buttonAt(frontEdge), front);
  EXPECT_EQ(ui.buttonAt({370, 480}), back);  // the right edge belongs to the neighbour
  EXPECT_EQ(ui.buttonAt(corner), back);
  EXPECT_EQ(ui.buttonAt({-1, 480}), nullptr);
  // Disabling the component and deactivating the node both take a button out of the hit test, and
  // the button underneath is found instead. With Front and Back both gone the result is null.
  front->setEnabled(false);
  EXPECT_EQ(ui.buttonAt(centre), back);
  back->node()->setActive(false);
  EXPECT_EQ(ui.buttonAt(centre), nullptr);
}

TEST_F(UiButtons, TheTopmostIsBySceneOrderNotByWhenAButtonCameToLife) {
  UiSystem& ui = tw.world->ui();
  // Hidden comes to life last but sits between Front and Locked: it is on top of Front.
  hidden->node()->setActive(true);
  EXPECT_EQ(ui.buttonAt(centre), hidden);
  // A button drawn after all others is on top, whenever each came to life.
  Node* canvas = back->node()->parent();
  back->node()->setActive(false);
  Node* late = canvas->addChild("Late");
  late->setActive(false);
  placeUi(late, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {0, 0});
  auto* lateButton = late->addComponent<Button>();
  late->setActive(true);
  EXPECT_EQ(ui.buttonAt(centre), lateButton);
  back->node()->setActive(true);  // back to life last of all, and still drawn first: under
  EXPECT_EQ(ui.buttonAt(centre), lateButton);
  EXPECT_EQ(ui.buttonAt(corner), back);
  // A node speaks through its first button: with that one off, a second one is not hit.
  auto* second = front->node()->addComponent<Button>();
  for (Node* n : {late, hidden->node(), back->node()}) n->setActive(false);
  front->setEnabled(false);
  EXPECT_TRUE(second->isActiveAndEnabled());
  EXPECT_EQ(ui.buttonAt(centre), nullptr);
}

TEST_F(UiButtons, ClickIsAPressAndAReleaseInsideTheSameButton) {
  struct Case {
    const char* name;
    Vec2 down, up;
    std::vector<std::string> clicks;
  };
  // Pressing on one button and releasing on another clicks neither. In the last case the pointer
  // travels almost the whole window, which does not matter because both ends lie on Back and
  // outside Front.
  const Case cases[] = {
      {"press and release inside", centre, frontEdge, {"Front"}},
      {"release outside", centre, corner, {}},
      {"press outside, release inside", corner, centre, {}},
      {"press and release on the back", corner, {500, 900}, {"Back"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so clicks left from the previous case would be counted again.
    clicks.clear();
    tap(c.down, c.up);
    EXPECT_EQ(clicks, c.clicks);
  }
}

TEST_F(UiButtons, ButtonThatStopsBeingClickableBeforeTheReleaseIsNotClicked) {
  // The change is made after the press has been handled, so the release has to check the button
  // again. One tap covers the interactable flag and the other an inactive node.
  tap(centre, centre, [&] { front->interactable = false; });
  tap(corner, corner, [&] { back->node()->setActive(false); });
  EXPECT_TRUE(clicks.empty());
}

TEST_F(UiButtons, TapShorterThanAFrameStillClicks) {
  // Both events are queued before any frame runs. The first frame handles the press and holds the
  // release back to the next one, so the button is seen as pressed for a frame and the click
  // arrives in the second.
  tw.world->input().queuePointerDown(centre);
  tw.world->input().queuePointerUp();
  frame();
  EXPECT_TRUE(clicks.empty());
  frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Front"}));
}

TEST_F(UiButtons, KeysPressTheShownSubmitButtonAndSteeringPressesNone) {
  Input& in = tw.world->input();
  auto keyTap = [&] {
    in.queueKeyTap();
    frame();
    frame();
  };
  // The mouse rests over Front; the page's own button is Back (marked for Space and Enter).
  in.queuePointerMove(centre);
  frame();
  keyTap();
  EXPECT_TRUE(clicks.empty()) << "no submit button: the tap clicks nothing under the mouse";
  back->submitKey = true;
  keyTap();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Back"}));
  EXPECT_EQ(tw.world->ui().pressedButton(), nullptr);

  // While the key is down the button shows as pressed; one that stops being clickable meanwhile
  // is not clicked.
  clicks.clear();
  in.queueKeyTap();
  frame();
  EXPECT_EQ(tw.world->ui().pressedButton(), back);
  back->interactable = false;
  frame();
  EXPECT_TRUE(clicks.empty());
  back->interactable = true;

  // Of two shown submit buttons the one drawn on top wins; a hidden one is never pressed.
  hidden->submitKey = true;
  front->submitKey = true;
  keyTap();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Front"}));

  // A steering key holds the pointer over Front and lets go there: no click.
  clicks.clear();
  in.queueSteerKeys(1);
  frame();
  in.queueSteerKeys(0);
  frame();
  frame();
  EXPECT_TRUE(clicks.empty());
}

TEST(UiButton, ListenersMayRemoveAndAddListenersDuringAClick) {
  Button b;
  std::vector<std::string> calls;
  int self = 0;
  // `self` is captured by reference because the id exists only once addListener has returned; by
  // the time of the click it holds the real value.
  self = b.addListener([&] {
    calls.push_back("once");
    b.removeListener(self);
  });
  b.addListener([&] {
    calls.push_back("adder");
    // The limit lets two clicks add one listener each. The first click drops "once" and adds one,
    // leaving 3; the second adds another, which again has to wait, so "added" appears once in its
    // calls.
    if (b.listenerCount() < 4) b.addListener([&] { calls.push_back("added"); });
  });
  const int last = b.addListener([&] { calls.push_back("last"); });
  b.click();
  EXPECT_EQ(calls, (std::vector<std::string>{"once", "adder", "last"}));  // the new one waits
  EXPECT_EQ(b.listenerCount(), 3);
  calls.clear();
  b.click();
  EXPECT_EQ(calls, (std::vector<std::string>{"adder", "last", "added"}));

  // Removing a later listener, or all of them, takes effect within the same click.
  b.removeAllListeners();
  calls.clear();
  b.addListener([&] {
    calls.push_back("first");
    b.removeAllListeners();
  });
  b.addListener([&] { calls.push_back("second"); });
  b.click();
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  EXPECT_EQ(b.listenerCount(), 0);
  // An id whose listener is already gone is refused with false.
  EXPECT_FALSE(b.removeListener(last));
}

// --- fields and drawing data -----------------------------------------------------------------

TEST(UiFields, RoundTripThroughTheFieldTable) {
  registerEngineTypes();
  struct Case {
    const char* type;
    const char* field;
    Json value;
  };
  // The fractions, such as 0.25 and 0.75, are exact in binary, so the strict comparison after the
  // round trip holds even if a field stores a float. A value like 0.1 could come back slightly
  // changed.
  const Case cases[] = {
      {"Image", "fillAmount", 0.25},
      {"Image", "color", Json::array({1, 0.5, 0, 0.75})},
      {"Image", "fillMethod", "vertical"},
      {"Text", "text", "Level 3"},
      {"Text", "color", Json::array({0, 0, 1, 1})},
      {"Button", "interactable", false},
      {"RectTransform", "sizeDelta", Json::array({320, 64})},
      {"Canvas", "referenceResolution", Json::array({720, 1280})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "." + c.field);
    const TypeInfo* type = TypeRegistry::global().find(c.type);
    ASSERT_NE(type, nullptr);
    const FieldInfo* f = type->field(c.field);
    ASSERT_NE(f, nullptr);
    auto component = type->create();
    EXPECT_NE(readField(*f, *component, {}), c.value);  // the default differs, so the write shows
    // writeField returns an error text, and an empty one means success.
    EXPECT_EQ(writeField(*f, *component, c.value, {}), "");
    EXPECT_EQ(readField(*f, *component, {}), c.value);
  }
  Image image;
  // A value of the wrong type gives an error and leaves the field as it was, here at its default
  // of 1.
  EXPECT_NE(writeField(*Image::staticType().field("fillAmount"), image, "half", {}), "");
  EXPECT_EQ(image.fillAmount, 1.0f);
}

TEST(UiImage, FilledRectFollowsMethodOriginAndClampedAmount) {
  struct Case {
    const char* method;
    int origin;
    float amount;
    Rect want;
  };
  const Rect full{100, 200, 40, 80};
  // Origin 0 fills from the left or the bottom, origin 1 from the right or the top. A quarter of
  // width 40 from the right starts at 100 + 40 - 10 = 130; half of height 80 from the bottom
  // starts at 200 + 40 = 240, as y grows downward. Amounts are clamped to 0..1, and a method other
  // than horizontal or vertical gives the full rect.
  const Case cases[] = {
      {"horizontal", 0, 0.25f, {100, 200, 10, 80}},
      {"horizontal", 1, 0.25f, {130, 200, 10, 80}},
      {"vertical", 0, 0.5f, {100, 240, 40, 40}},
      {"vertical", 1, 0.5f, {100, 200, 40, 40}},
      {"horizontal", 0, 1.5f, full},
      {"horizontal", 0, -1.0f, {100, 200, 0, 80}},
      {"radial", 0, 0.3f, full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.origin) + " " + std::to_string(c.amount));
    Image image;
    image.fillMethod = c.method;
    image.fillOrigin = c.origin;
    image.fillAmount = c.amount;
    expectRect(image.filledRect(full), c.want);
  }
}

TEST(UiText, AlignmentWords) {
  struct Case {
    const char* text;
    bool ok;
    int h, v;
  };
  // Two words must come as vertical then horizontal, so "left top" fails. A single word sets its
  // own axis and leaves the other centred. Left and bottom are -1, right and top are 1.
  const Case cases[] = {
      {"center", true, 0, 0},         {"top left", true, -1, 1}, {"bottom right", true, 1, -1},
      {"middle center", true, 0, 0},  {"left", true, -1, 0},     {"top", true, 0, 1},
      {"left top", false, 0, 0},      {"centre", false, 0, 0},   {"", false, 0, 0},
      {"top left right", false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from 9, a value no alignment uses, shows that parsing really sets both axes, even
    // where the result is 0.
    TextAlignment a{9, 9};
    EXPECT_EQ(parseTextAlignment(c.text, a), c.ok);
    if (c.ok) {
      EXPECT_EQ(a.horizontal, c.h);
      EXPECT_EQ(a.vertical, c.v);
    }
  }
}

TEST(UiImage, UnknownFillMethodIsReportedOnceWithTheNodePath) {
  test::TestWorld tw;
  auto scene = std::make_unique<Scene>("ui");
  Node* n = scene->addRoot("Canvas")->addChild("Gauge");
  n->addComponent<Image>()->fillMethod = "diagonal";
  tw.world->setScene(std::move(scene));
  // Switching the node off and on again would bring a second error if the check reported on each
  // activation.
  n->setActive(false);
  n->setActive(true);
  const auto errors = tw.sink.of("error");
  // This has to stop the test on a mismatch, because errors[0] is read next.
  ASSERT_EQ(errors.size(), 1u);
  const std::string text = errors[0]["text"];
  EXPECT_NE(text.find("Canvas/Gauge"), std::string::npos);
  EXPECT_NE(text.find("diagonal"), std::string::npos);
}

}  // namespace
}  // namespace sbs
