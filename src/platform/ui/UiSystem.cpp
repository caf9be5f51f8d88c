/*
 * Runs one scene's UI each frame: pointer and key input first, then layout and drawing of the root
 * canvases. Input is tested against hits_, the list the previous Build left, so pointers act on
 * what was last drawn; Build fills nextHits_ in drawing order and swaps the two. The walk from
 * LayoutCanvas through the recursive Visit hands a Context (placement, alpha, group permissions,
 * handler) down by copy, so what an element changes reaches its descendants but not its siblings.
 * Sample and Release turn device state into PointerHandler calls.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/core/Clock.h"
#include "platform/core/Screen.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace fd {
namespace {

bool InQuad(Vec2 p, const std::array<Vec2, 4>& q) {
  // Convex quad, either winding: p is inside when it is on the same side of every edge.
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    Vec2 a = q[i], b = q[(i + 1) % 4];
    float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    // A point exactly on an edge's line is left for the other edges to decide, so the border
    // counts as inside.
    if (s == 0) continue;
    if (sign == 0) sign = s;
    else if (s != sign) return false;
  }
  return sign != 0;  // a quad of no size holds no point
}

// Does not ask whether the canvas above is enabled, so a canvas nested under a disabled one does
// not become a root of its own.
bool HasCanvasAbove(const SceneObject& o) {
  for (const SceneObject* p = o.parent(); p; p = p->parent())
    if (p->GetComponent<Canvas>()) return true;
  return false;
}

Rgba Multiply(Rgba a, Rgba b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// What a component is to the UI, worked out once per class: a dynamic_cast per component per
// frame cost more than the whole layout.
enum Kind : unsigned {
  kRect = 1, kCanvas = 2, kGroup = 4, kGraphic = 8, kSelectable = 16, kHandler = 32, kFocus = 64,
};

// Looks the class up by the address of its type_info and runs the casts only on a first meeting.
// The tests are not exclusive, so a class can carry several bits. Callers use static_cast on the
// strength of these bits.
unsigned KindOf(const Component& c) {
  struct Entry {
    const std::type_info* type;
    unsigned kind;
  };
  static std::vector<Entry> known;
  const std::type_info& t = typeid(c);
  for (const Entry& e : known)
    if (e.type == &t) return e.kind;
  unsigned k = 0;
  if (dynamic_cast<const RectTransform*>(&c)) k |= kRect;
  if (dynamic_cast<const Canvas*>(&c)) k |= kCanvas;
  if (dynamic_cast<const CanvasGroup*>(&c)) k |= kGroup;
  if (dynamic_cast<const Graphic*>(&c)) k |= kGraphic;
  if (dynamic_cast<const Selectable*>(&c)) k |= kSelectable;
  if (dynamic_cast<const PointerHandler*>(&c)) k |= kHandler;
  if (dynamic_cast<const FocusGroup*>(&c)) k |= kFocus;
  known.push_back({&t, k});
  return k;
}

}  // namespace

UiSystem::UiSystem(Scene& scene) : scene_(scene), painter_(list_) {}

// 48 units at 160 per inch: 48 pixels on a 160 dpi screen, 96 on a 320 dpi one.
float UiSystem::MinTargetPixels() { return 48.0f * Screen::dpi() / 160.0f; }

void UiSystem::AddCanvas(Canvas& canvas) {
  for (const auto& h : canvases_)
    if (h.Get() == &canvas) return;
  canvases_.emplace_back(&canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                 [&](const Handle<Canvas>& h) { return !h || h.Get() == &canvas; }),
                  canvases_.end());
}

// Input goes first so that whatever the handlers change is already in this frame's picture.
void UiSystem::LateFrame() {
  HandleInput();
  Build();
}

// ---- Input ---------------------------------------------------------------------------

SceneObject* UiSystem::Raycast(Vec2 p) const {
  float minPx = MinTargetPixels();
  SceneObject* nearest = nullptr;
  float nearestDistance = 1e30f;
  // Topmost first. A direct hit wins; a touch that only lands within a small control's
  // 48 dp target counts when nothing above it was hit directly, and the nearest such control wins.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    const Hit& h = *it;
    SceneObject* o = h.object.Get();
    Canvas* c = h.canvas.Get();
    // The entries date from the last layout; objects may have been destroyed or switched off
    // since.
    if (!o || !o->activeInHierarchy() || !c || !c->isActiveAndEnabled()) continue;
    SceneObject* handler = h.handler.Get();
    if (handler && !handler->activeInHierarchy()) handler = nullptr;
    // A direct hit ends the search even where there is no handler, so a plain panel covers what
    // lies beneath it. In that case a near miss found above the panel still wins.
    if (InQuad(p, h.corners)) return handler ? handler : nearest;
    if (!handler) continue;
    float x0 = h.corners[0].x, x1 = x0, y0 = h.corners[0].y, y1 = y0;
    for (const Vec2& v : h.corners) {
      x0 = std::min(x0, v.x);
      x1 = std::max(x1, v.x);
      y0 = std::min(y0, v.y);
      y1 = std::max(y1, v.y);
    }
    // A control 20 pixels wide with a 48 pixel minimum grows by 14 on each side; one of 60 does
    // not grow.
    float growX = std::max(0.0f, (minPx - (x1 - x0)) * 0.5f), growY = std::max(0.0f, (minPx - (y1 - y0)) * 0.5f);
    if (p.x < x0 - growX || p.x > x1 + growX || p.y < y0 - growY || p.y > y1 + growY) continue;
    // Squared distance from the point to the ungrown box, enough for comparing and zero inside it.
    float dx = std::max({x0 - p.x, 0.0f, p.x - x1}), dy = std::max({y0 - p.y, 0.0f, p.y - y1});
    float d = dx * dx + dy * dy;
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = handler;
    }
  }
  return nearest;
}

// Calls fn on each active PointerHandler component of the target. A handler may destroy the
// object, so the guard is checked before each further component.
template <class Fn>
void UiSystem::Dispatch(SceneObject* target, Fn&& fn) {
  if (!target || !target->IsAlive()) return;
  Handle<SceneObject> guard(target);
  target->ForEachComponent([&](Component& c) {
    if (!guard || !c.isActiveAndEnabled()) return;
    if (auto* h = dynamic_cast<PointerHandler*>(&c)) fn(*h);
  });
}

// Ends a press: the target gets OnPointerUp, then OnPointerClick if the pointer is still over it.
// The handle is read again in between because OnPointerUp may have destroyed the object, which
// would leave the raw pointer dangling.
void UiSystem::Release(Pointer& p, Vec2 position) {
  PointerEvent e{p.id, p.touch, position, p.press, position - p.last};
  SceneObject* target = p.target.Get();
  Dispatch(target, [&](PointerHandler& h) { h.OnPointerUp(e); });
  if (target && p.target && Raycast(position) == target)
    Dispatch(target, [&](PointerHandler& h) { h.OnPointerClick(e); });
}

// Advances one pointer by one frame. A known pointer is dragged while held and released otherwise;
// a new one is taken up only on the frame its press begins, so a button already held is ignored
// until it is pressed again.
void UiSystem::Sample(std::int64_t id, bool touch, Vec2 pos, bool down, bool began) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.id == id && p.touch == touch; });
  if (it != pointers_.end()) {
    it->seen = true;
    if (began || !down) {
      // Released, or released and pressed again between two frames: the old press ends first.
      Pointer p = *it;
      pointers_.erase(it);
      // When the pointer is down again, pos belongs to the new press, so the old one ends at its
      // last known place. The entry is erased first and a copy passed on, because handlers run
      // inside Release.
      Release(p, down ? p.last : pos);
      it = pointers_.end();
    } else {
      Pointer& p = *it;
      PointerEvent e{p.id, p.touch, pos, p.press, pos - p.last};
      p.last = pos;
      // Sent on every sampled frame of the press, even with a zero delta, and to the object first
      // pressed wherever the pointer has moved since.
      Dispatch(p.target.Get(), [&](PointerHandler& h) { h.OnDrag(e); });
      return;
    }
  }
  if (!down || !began) return;
  SceneObject* target = Raycast(pos);
  pointers_.push_back({id, touch, Handle<SceneObject>(target), pos, pos, true});
  PointerEvent e{id, touch, pos, pos, {}};
  Dispatch(target, [&](PointerHandler& h) { h.OnPointerDown(e); });
}

void UiSystem::HandleInput() {
  InputDevices* in = InputDevices::Get();
  // Sample marks the pointers it hears about; those still unmarked after both devices were read
  // are released below.
  for (Pointer& p : pointers_) p.seen = false;
  if (in) {
    const MouseState& m = in->mouse();
    if (m.present)
      Sample(PointerEvent::kMouse, false, m.position, m.IsDown(MouseButton::Left), m.WasPressedThisFrame(MouseButton::Left));
    const TouchState& t = in->touch();
    if (t.present)
      for (const TouchSlot& s : t.slots) {
        if (s.fingerId < 0) continue;
        bool down = s.active && s.phase != TouchPhase::Ended && s.phase != TouchPhase::Canceled;
        bool tracked = std::any_of(pointers_.begin(), pointers_.end(),
                                   [&](const Pointer& p) { return p.touch && p.id == s.fingerId; });
        // A finger that is not tracked can only enter with its Began phase; one found in mid-touch
        // is ignored.
        if (!tracked && s.phase != TouchPhase::Began) continue;
        Sample(s.fingerId, true, s.position, down, s.phase == TouchPhase::Began);
      }
  }
  // A pointer whose device went away ends where it was last seen.
  for (std::size_t i = 0; i < pointers_.size();) {
    if (pointers_[i].seen) {
      ++i;
      continue;
    }
    Pointer p = pointers_[i];
    // Erasing moves the next pointer into slot i, so i is not advanced.
    pointers_.erase(pointers_.begin() + static_cast<std::ptrdiff_t>(i));
    Release(p, p.last);
  }
  // Keys and the pad, against the same layout the pointers used.
  Selectable* hovered = nullptr;
  if (in && in->mouse().present)
    if (SceneObject* o = Raycast(in->mouse().position)) hovered = o->GetComponent<Selectable>();
  focus_.Update(in, hovered, GameClock().unscaledDeltaTime());
}

// ---- Layout and drawing --------------------------------------------------------------

void UiSystem::Build() {
  deltaTime_ = GameClock().deltaTime();
  unscaledDeltaTime_ = GameClock().unscaledDeltaTime();
  painter_.Begin(Font::Default());
  nextHits_.clear();
  focus_.BeginLayout();
  stats_ = {};

  roots_.clear();
  for (const auto& h : canvases_) {
    Canvas* c = h.Get();
    // Nested canvases are left out here because Visit reaches them through their root.
    if (c && c->isActiveAndEnabled() && !HasCanvasAbove(c->gameObject())) roots_.push_back(c);
  }
  // The order is the drawing order, later on top. The serial settles ties, so equal sort orders do
  // not swap places between frames.
  std::sort(roots_.begin(), roots_.end(), [](const Canvas* a, const Canvas* b) {
    bool sa = a->renderMode == CanvasRenderMode::ScreenSpace, sb = b->renderMode == CanvasRenderMode::ScreenSpace;
    if (sa != sb) return sb;  // world-space canvases first, under the screen ones
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->serial() < b->serial();
  });
  for (Canvas* c : roots_) LayoutCanvas(*c);
  // From here on Raycast sees the new layout, and the old list's storage serves the next frame.
  std::swap(hits_, nextHits_);
  focus_.EndLayout();
  DrawFocusMark();
}

void UiSystem::DrawFocusMark() {
  Vec2 lo, hi;
  if (!focus_.markVisible() || !focus_.FocusedBox(lo, hi)) return;
  // A frame just outside the control, in screen pixels, above every canvas.
  float h = static_cast<float>(Screen::height());
  // The frame scales with the screen, 3 pixels thick at a height of 720, but is at least 2.
  float t = std::max(2.0f, std::round(h / 240.0f)), gap = t;
  painter_.PlaceOnScreen({0, 0}, 1.0f, h);
  // The box has y down and the painter takes y up, so hi.y gives the lower edge. With h = 720 and
  // t = gap = 3, a box from (100, 200) to (200, 240) gives a = (94, 474) and b = (206, 526).
  Vec2 a{lo.x - gap - t, h - (hi.y + gap + t)}, b{hi.x + gap + t, h - (lo.y - gap - t)};
  Rgba c = kFocusMarkColor;
  painter_.Quad({a.x, a.y}, {b.x, a.y + t}, {}, {}, c, nullptr);
  painter_.Quad({a.x, b.y - t}, {b.x, b.y}, {}, {}, c, nullptr);
  // The side strips stop short of the top and bottom ones, so no corner is painted twice, which
  // would show with a translucent colour.
  painter_.Quad({a.x, a.y + t}, {a.x + t, b.y - t}, {}, {}, c, nullptr);
  painter_.Quad({b.x - t, a.y + t}, {b.x, b.y - t}, {}, {}, c, nullptr);
}

void UiSystem::LayoutCanvas(Canvas& canvas) {
  SceneObject& o = canvas.gameObject();
  RectTransform* rt = o.GetComponent<RectTransform>();
  Context ctx;
  ctx.canvas = &canvas;
  UiRect rect;
  if (canvas.renderMode == CanvasRenderMode::ScreenSpace) {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float s = canvas.ScaleFor(Screen::width(), Screen::height(), Screen::dpi());
    // Written this way round so that a NaN scale is rejected too.
    if (!(s > 0)) return;
    ctx.scale = s;
    ctx.screenHeight = h;
    if (rt) {
      // The root is sized in canvas units: 1920 pixels at scale 2 make it 960 wide.
      rt->SetRootRect(w / s, h / s);
      rect = rt->rect();
    } else {
      rect = {-w / s * 0.5f, -h / s * 0.5f, w / s * 0.5f, h / s * 0.5f};
    }
    // Offset of the root's pivot from the bottom left of the screen. With a rectangle from -480 to
    // 480 the pivot is at 480, so the left edge lands on pixel 0.
    ctx.pivot = {-rect.xMin, -rect.yMin};
  } else {
    if (!Screen::mainView().valid) return;
    ctx.world = true;
    Vec2 size = rt ? rt->sizeDelta : Vec2{100.0f, 100.0f};
    if (rt) {
      rt->SetRootRect(size.x, size.y);
      rect = rt->rect();
    } else {
      rect = {-size.x * 0.5f, -size.y * 0.5f, size.x * 0.5f, size.y * 0.5f};
    }
  }
  ++stats_.canvases;
  Visit(o, ctx, rect, &rect);
}

// Handles one element and then its children. The order matters: the rectangle is laid out, the
// painter placed, the corners projected, controls refreshed, graphics painted, and children
// visited last so that they draw on top. rootRect is set only for a canvas root, whose rectangle
// LayoutCanvas has already worked out.
void UiSystem::Visit(SceneObject& o, const Context& parent, const UiRect& parentRect, const UiRect* rootRect) {
  if (!o.activeSelf()) return;
  // One pass over the components sorts out what this element carries.
  RectTransform* rt = nullptr;
  CanvasGroup* group = nullptr;
  Canvas* nested = nullptr;
  unsigned kinds = 0;
  for (const auto& up : o.components()) {
    Component& c = *up;
    if (c.IsBeingDestroyed()) continue;
    unsigned k = KindOf(c);
    kinds |= k;
    if ((k & kRect) && !rt) rt = static_cast<RectTransform*>(&c);
    if ((k & kGroup) && !group) group = static_cast<CanvasGroup*>(&c);
    if ((k & kCanvas) && !nested) nested = static_cast<Canvas*>(&c);
  }
  // A disabled nested canvas hides its whole subtree. Build has already checked the root.
  if (!rootRect && nested && !nested->enabled()) return;
  ++stats_.elements;
  Context ctx = parent;
  if (kinds & kFocus)
    o.ForEachComponent([&](Component& c) {
      if ((KindOf(c) & kFocus) && c.isActiveAndEnabled()) ctx.focusGroup = static_cast<FocusGroup*>(&c);
    });
  if (group && group->enabled()) {
    if (group->ignoreParentGroups) {
      ctx.alpha = group->alpha;
      ctx.interactable = group->interactable;
      ctx.blocks = group->blocksRaycasts;
    } else {
      // Nested groups multiply their alpha, 0.5 inside 0.5 giving 0.25, while one refusal anywhere
      // up the chain is enough to block.
      ctx.alpha *= group->alpha;
      ctx.interactable = ctx.interactable && group->interactable;
      ctx.blocks = ctx.blocks && group->blocksRaycasts;
    }
  }

  UiRect rect = parentRect;  // an object without a rectangle covers its parent's
  Vec2 local;
  if (rootRect) {
    rect = *rootRect;
  } else if (rt) {
    rt->Layout(parentRect);
    rect = rt->rect();
    Vec3 lp = rt->localPosition();
    local = {lp.x, lp.y};
  }

  if (ctx.world) {
    if (!rootRect && rt) {
      Vec3 p = o.localPosition();
      // The laid-out position must reach the transform before localToWorld is read below. It is
      // written only when it differs, and z is kept.
      if (p.x != local.x || p.y != local.y) o.SetLocalPosition({local.x, local.y, p.z});
    }
    painter_.PlaceInWorld(o.localToWorld());
  } else {
    ctx.pivot = ctx.pivot + local;
    painter_.PlaceOnScreen(ctx.pivot, ctx.scale, ctx.screenHeight);
  }

  std::array<Vec2, 4> corners;
  // The single & is deliberate: && would stop at the first corner behind the camera and leave the
  // rest unset, yet all four are passed to SetScreen.
  bool onScreen = painter_.ToScreen({rect.xMin, rect.yMin}, corners[0]) &
                  painter_.ToScreen({rect.xMin, rect.yMax}, corners[1]) &
                  painter_.ToScreen({rect.xMax, rect.yMax}, corners[2]) &
                  painter_.ToScreen({rect.xMax, rect.yMin}, corners[3]);
  if (rt) {
    float ppu = ctx.scale;
    if (ctx.world) {
      Vec2 a, b;
      ppu = painter_.ToScreen({0, 0}, a) && painter_.ToScreen({1, 0}, b) ? std::hypot(b.x - a.x, b.y - a.y) : 0.0f;
    }
    rt->SetScreen(corners, ppu);
  }

  // Controls first: they pass the canvas groups' verdict on and set their graphics' tints
  // and their children's anchors before anything of theirs is drawn.
  bool handles = false;
  if (kinds & (kSelectable | kHandler))
    o.ForEachComponent([&](Component& c) {
      if (!c.isActiveAndEnabled()) return;
      unsigned k = KindOf(c);
      if (k & kSelectable) {
        auto* s = static_cast<Selectable*>(&c);
        s->SetGroupsAllow(ctx.interactable);
        s->AdvanceFlash(unscaledDeltaTime_);
        s->RefreshVisuals();
        // Only controls that lie wholly in front of the camera and that no group keeps from
        // blocking pointers can take focus, and only inside a focus group.
        if (ctx.focusGroup && onScreen && ctx.blocks) focus_.Add(*s, *ctx.focusGroup, corners);
      }
      if (k & kHandler) handles = true;
    });
  // Descendants inherit this, so a hit on a child graphic goes to the nearest control at or above
  // it.
  if (handles) ctx.handler = &o;

  bool hitAdded = false;
  if (kinds & kGraphic)
    o.ForEachComponent([&](Component& c) {
      if (!(KindOf(c) & kGraphic) || !c.isActiveAndEnabled()) return;
      auto* g = static_cast<Graphic*>(&c);
      ++stats_.graphics;
      g->AdvanceFade(deltaTime_, unscaledDeltaTime_);
      Rgba color = Multiply(g->color, g->tint());
      color.a *= g->fadeAlpha() * ctx.alpha;
      g->Paint(painter_, rect, color);
      // One entry per object is enough, since its graphics share the same rectangle.
      if (g->raycastTarget && ctx.blocks && onScreen && !hitAdded) {
        nextHits_.push_back({Handle<SceneObject>(&o), Handle<SceneObject>(ctx.handler), Handle<Canvas>(ctx.canvas), corners});
        hitAdded = true;
      }
    });
  // A control with no graphic still takes pointers: an invisible touch zone.
  if (handles && !hitAdded && ctx.blocks && onScreen)
    nextHits_.push_back({Handle<SceneObject>(&o), Handle<SceneObject>(&o), Handle<Canvas>(ctx.canvas), corners});

  // The size is read again on each step, so the loop follows a child list that changes during the
  // visit.
  for (std::size_t i = 0; i < o.children().size(); ++i) Visit(*o.children()[i], ctx, rect, nullptr);
}

}  // namespace fd
