/*
 * Builds the options widgets in code and keeps them in step with fd::GameOptions, which holds the
 * values; the rows keep only option keys and widget handles. Step, Bind and the slider callbacks
 * write into GameOptions, whose watcher calls Refresh to repaint the page showing. A row number
 * means something only together with page_, so a page change also ends a wait for a key. Activate
 * starts that wait, Update runs Capture each frame, EndCapture stops it, and a later Update hands
 * the keys back to the focus group. Slider changes apply at once but are written by Update or
 * Close.
 */
#include "player/OptionsScreen.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Clock.h"
#include "platform/core/GameOptions.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "player/PauseScript.h"
#include "player/PlayerOptions.h"

using fd::Rgba;
using fd::Vec2;

namespace {

// Alpha 0 makes Panel leave out the Image, so an object in this colour only places its children.
constexpr Rgba kNone{0, 0, 0, 0};
constexpr Rgba kPanel{0.07f, 0.07f, 0.08f, 0.96f};
constexpr Rgba kRow{1, 1, 1, 0.04f};
// Marks both the lit row and the tab of the page showing.
constexpr Rgba kRowSelected{0.85f, 0.7f, 0.45f, 0.22f};
constexpr Rgba kControl{1, 1, 1, 0.12f};
constexpr Rgba kTextColor{0.93f, 0.9f, 0.85f, 1};
constexpr Rgba kWarn{1.0f, 0.62f, 0.3f, 1};
// Rows end at x = 760 within their page, which leaves the calibration picture and the help texts
// their place at x = 800.
constexpr float kRowWidth = 760;
// The binding pages hold more rows, a little closer together.
float RowHeight(int page) { return page >= 2 ? 42.0f : 50.0f; }
// The symbol of the calibration picture: near black, barely visible at the right brightness.
constexpr float kCalibrationLevel = 0.035f;

// The order fixes the page numbers: Build adds rows by number, and RowHeight and the help texts
// take pages 2 and 3 for the binding pages.
const char* const kPageNames[OptionsScreen::kPages] = {"Sound and picture", "Captions and look", "Keyboard", "Pad"};

// Rounds rather than cuts: 0.756 gives "76 %".
std::string Percent(float v) { return std::to_string(int(std::lround(v * 100))) + " %"; }

}  // namespace

void OptionsScreen::Describe(fd::TypeBuilder<OptionsScreen>& t) {
  t.Field("returnTo", &OptionsScreen::returnTo);
  t.Field("onClose", &OptionsScreen::onClose);
  t.Op("Open", &OptionsScreen::Open);
  t.Op("Close", &OptionsScreen::Close);
  t.Op("ResetToDefaults", &OptionsScreen::ResetToDefaults);
}

// The watcher stays quiet during a Refresh, so a repaint cannot start another one inside itself.
void OptionsScreen::Awake() {
  Build();
  fd::GameOptions::Get().Watch(this, {}, [this] {
    if (built_ && !refreshing_) Refresh();
  });
  // Resuming the game (P, the pad's Start) leaves the options with the pause screen.
  PauseScript::AddOnPause(*this, [this](bool paused) {
    // Only an open screen closes on resume; otherwise a resume would show returnTo and invoke
    // onClose for a screen that was not open.
    if (!paused && gameObject().activeSelf()) Close();
  });
}

// awaiting_ is shared by all options screens and outlives this one: left pointing here, it would
// keep KeyAwaited() true and PauseScript deaf to its keys. The watcher captures this, so it has to
// go too. The pause listener needs no call, because PauseScript drops listeners whose owner is
// gone.
void OptionsScreen::OnDestroy() {
  if (awaiting_ == this) awaiting_ = nullptr;
  fd::GameOptions::Get().Unwatch(this);
}

// Equal anchors make size the box's own size; anchors {0, 0} to {1, 1} with size {0, 0} stretch it
// over the parent, as the dimming layer and the slider's fill do. A caller that reads the Image
// back must pass a colour with some alpha.
fd::SceneObject* OptionsScreen::Panel(fd::SceneObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                                      Vec2 pos, Vec2 size, Rgba color, const char* picture) {
  fd::SceneObject* o = scene().CreateObject(name, parent);
  auto* rt = o->AddComponent<fd::RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  if (color.a > 0) {
    auto* img = o->AddComponent<fd::Image>();
    img->picture.name = picture;
    img->color = color;
  }
  return o;
}

// Anchor and pivot both sit at a top left corner, so pos counts from the parent's top left, with
// negative y going down. Wrapping is off; the longer notes switch it on themselves.
fd::Text* OptionsScreen::Label(fd::SceneObject* parent, const std::string& text, float size, Vec2 pos, Vec2 box,
                               fd::TextAlignment alignment) {
  fd::SceneObject* o = Panel(parent, "Label", {0, 1}, {0, 1}, pos, box, kNone);
  o->GetComponent<fd::RectTransform>()->pivot = {0, 1};
  auto* t = o->AddComponent<fd::Text>();
  t->text = text;
  t->fontSize = size;
  t->alignment = alignment;
  t->color = kTextColor;
  t->wrap = false;
  return t;
}

// The label is a child as large as the button, so AddRow can fetch it afterwards and use it as the
// row's changing value.
fd::SceneObject* OptionsScreen::PushButton(fd::SceneObject* parent, const std::string& text, Vec2 pos, Vec2 size,
                                           std::function<void()> click) {
  fd::SceneObject* o = Panel(parent, text, {0, 1}, {0, 1}, pos, size, kControl, "rounded");
  o->GetComponent<fd::RectTransform>()->pivot = {0, 1};
  auto* b = o->AddComponent<fd::Button>();
  b->onClick.AddListener(std::move(click));
  Label(o, text, 22, {0, 0}, size, fd::TextAlignment::Center);
  return o;
}

// Appends below the rows the page already has, so call order is display order, and the page object
// must exist by then. Row 2 of page 0 starts at y = -100 and is 44 high; on page 2 it starts at
// -84 and is 36 high. The 6 taken off are the gap to the next row.
void OptionsScreen::AddRow(int page, const std::string& key, const std::string& label, RowKind kind) {
  fd::SceneObject* parent = pageObjects_[std::size_t(page)].Get();
  int index = int(pages_[page].size());
  const float rowHeight = RowHeight(page);
  float y = -float(index) * rowHeight;
  Row row;
  row.key = key;
  row.label = label;
  row.kind = kind;
  fd::SceneObject* o = Panel(parent, key, {0, 1}, {0, 1}, {0, y}, {kRowWidth, rowHeight - 6}, kRow);
  o->GetComponent<fd::RectTransform>()->pivot = {0, 1};
  row.object = o;
  row.background = o->GetComponent<fd::Image>();
  Label(o, label, 22, {18, 0}, {360, rowHeight - 6}, fd::TextAlignment::Left);

  // Starts 5 below the row's top and is 10 less high than the row, so 5 stay free below as well:
  // 34 within 44, or 26 within 36.
  const Vec2 control{380, -5};
  const Vec2 controlSize{270, rowHeight - 16};
  switch (kind) {
    case RowKind::Number: {
      const fd::OptionDef* d = fd::GameOptions::Get().Find(key);
      fd::SceneObject* track = Panel(o, "Track", {0, 1}, {0, 1}, {control.x, -rowHeight / 2 + 3}, {controlSize.x, 10},
                                     kControl, "rounded");
      track->GetComponent<fd::RectTransform>()->pivot = {0, 0.5f};
      fd::SceneObject* fill = Panel(track, "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.85f, 0.7f, 0.45f, 0.8f}, "rounded");
      fd::SceneObject* area = Panel(track, "HandleArea", {0, 0}, {1, 1}, {0, 0}, {0, 0}, kNone);
      fd::SceneObject* handle = Panel(area, "Handle", {0, 0.5f}, {0, 0.5f}, {0, 0}, {26, 26}, {0.95f, 0.92f, 0.86f, 1},
                                      "circle");
      auto* s = track->AddComponent<fd::Slider>();
      s->fillRect = fill->GetComponent<fd::RectTransform>();
      s->handleRect = handle->GetComponent<fd::RectTransform>();
      // A key without a definition leaves the slider with its own default range.
      if (d) {
        s->SetMinValue(d->min);
        s->SetMaxValue(d->max);
        // A key steps a tenth of the range; a wide whole-number range (the field of view)
        // would take fifty presses one by one, and the option rounds to its step anyway.
        s->SetWholeNumbers(d->step == 1.0f && d->max - d->min <= 20);
      }
      // The key is copied, since the parameter is gone by the time this runs. Values that arrive
      // during a Refresh are ignored, or a repaint would come back as the player's change.
      s->onValueChanged.AddListener([this, key](const fd::Arg& a) {
        if (refreshing_) return;
        if (auto* v = std::get_if<float>(&a)) {
          // Applied at once; written when the pointer lets go.
          fd::GameOptions::Get().SetNumber(key, *v, false);
          dirty_ = true;
        }
      });
      row.slider = s;
      row.control = s;
      row.value = Label(o, "", 22, {control.x + controlSize.x + 26, 0}, {100, rowHeight - 6}, fd::TextAlignment::Left);
      break;
    }
    case RowKind::Flag:
    case RowKind::Choice: {
      // Keeps the page and index, not a pointer to the Row, because the vector can move its rows
      // as it grows. The index counts within its own page, so a click is ignored while another
      // page shows.
      fd::SceneObject* b = PushButton(o, "", control, controlSize, [this, page, index] {
        if (page_ == page) Step(index, 1);
      });
      row.value = b->GetComponentInChildren<fd::Text>(true);
      row.control = b->GetComponent<fd::Button>();
      break;
    }
    case RowKind::Binding: {
      fd::SceneObject* b = PushButton(o, "", control, controlSize, [this, page, index] {
        if (page_ == page) Activate(index);
      });
      row.value = b->GetComponentInChildren<fd::Text>(true);
      row.control = b->GetComponent<fd::Button>();
      PushButton(o, "Reset", {control.x + controlSize.x + 12, -5}, {90, controlSize.y}, [key] {
        fd::GameOptions::Get().Reset(key);
      });
      break;
    }
  }
  // Stored last, once the handles are filled in; index was taken from the size before this push.
  pages_[page].push_back(std::move(row));
}

// Stands right of the rows and ends at the page's width: 800 + 300 = 1100. The mark starts at the
// raw level, and Refresh recolours it for the brightness set.
void OptionsScreen::BuildCalibration(fd::SceneObject* parent) {
  // Drawn with the final pass's curve, so it shows what the brightness does to the house.
  fd::SceneObject* box = Panel(parent, "Calibration", {0, 1}, {0, 1}, {800, -10}, {300, 200}, {0, 0, 0, 1});
  box->GetComponent<fd::RectTransform>()->pivot = {0, 1};
  calibrationBack_ = box->GetComponent<fd::Image>();
  fd::SceneObject* mark = Panel(box, "Mark", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {92, 92},
                                {kCalibrationLevel, kCalibrationLevel, kCalibrationLevel, 1}, "hand");
  calibrationMark_ = mark->GetComponent<fd::Image>();
  fd::Text* note = Label(parent, "Set the brightness so that\nthe hand is barely visible.", 20, {800, -222}, {300, 60},
                         fd::TextAlignment::TopLeft);
  note->wrap = true;
}

// Awake and Open both call this; whichever comes first builds the widgets, and later calls return
// at once.
void OptionsScreen::Build() {
  if (built_) return;
  // Set this early because ShowPage(0) below ends in Refresh, which does nothing while built_ is
  // false.
  built_ = true;
  fd::SceneObject* root = &gameObject();
  // A canvas already on the object keeps its own resolution and sort order.
  if (!root->GetComponent<fd::Canvas>()) {
    auto* c = root->AddComponent<fd::Canvas>();
    c->referenceResolution = {1280, 720};
    c->sortOrder = 50;
  }
  if (!root->GetComponent<fd::RectTransform>()) root->AddComponent<fd::RectTransform>();
  // Above the pause screen's group (5) and the menu's, which are hidden meanwhile anyway.
  auto* group = root->AddComponent<fd::FocusGroup>();
  group->priority = 10;
  group->onCancel.AddListener([this] { Close(); });
  focusGroup_ = group;
  Panel(root, "Dim", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0, 0, 0.6f});
  fd::SceneObject* panel = Panel(root, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1160, 680}, kPanel);
  Label(panel, "Options", 34, {30, -18}, {400, 44}, fd::TextAlignment::Left);

  for (int p = 0; p < kPages; ++p) {
    tabs_.push_back(PushButton(panel, kPageNames[p], {30 + float(p) * 275, -72}, {262, 40}, [this, p] { ShowPage(p); }));
    // The height of 470 takes the nine rows of page 0 at 50 each, or eleven binding rows at 42
    // (462).
    fd::SceneObject* page = Panel(panel, kPageNames[p], {0, 1}, {0, 1}, {30, -128}, {1100, 470}, kNone);
    page->GetComponent<fd::RectTransform>()->pivot = {0, 1};
    pageObjects_.push_back(page);
  }
  using K = RowKind;
  AddRow(0, opt::kMasterVolume, "Master volume", K::Number);
  AddRow(0, opt::kMusicVolume, "Music volume", K::Number);
  AddRow(0, opt::kEffectsVolume, "Effects volume", K::Number);
  AddRow(0, opt::kBrightness, "Brightness", K::Number);
  AddRow(0, opt::kFov, "Field of view", K::Number);
  AddRow(0, opt::kVsync, "Vertical sync", K::Flag);
  AddRow(0, opt::kFullscreen, "Fullscreen", K::Flag);
  AddRow(0, opt::kShowFps, "Show frames per second", K::Flag);
  AddRow(0, opt::kPauseOnFocusLoss, "Pause when in the background", K::Flag);
  BuildCalibration(pageObjects_[0].Get());
  AddRow(1, opt::kCaptions, "Captions", K::Flag);
  AddRow(1, opt::kCaptionSize, "Caption size", K::Choice);
  AddRow(1, opt::kInvertY, "Invert look up and down", K::Flag);
  AddRow(1, opt::kPadLookSpeed, "Pad look sensitivity", K::Number);
  AddRow(1, opt::kPadDeadZone, "Pad stick dead zone", K::Number);
  AddRow(1, opt::kTouchButtonSize, "Touch button size", K::Number);
  AddRow(1, opt::kRenderScale, "3D resolution", K::Number);
  // Binding rows come from the slot table, so a new slot gets its row without a change here. Slots
  // of a device other than the keyboard land on the pad page.
  for (const BindSlot& s : BindSlots()) AddRow(s.device == fd::DeviceKind::Keyboard ? 2 : 3, s.key, s.label, K::Binding);
  for (int p : {2, 3}) {
    fd::Text* help = Label(pageObjects_[std::size_t(p)].Get(),
                           p == 2 ? "Choose a control, then press\nthe new key. Escape keeps\nthe old one."
                                  : "Choose a control, then press\nthe new button. Back keeps\nthe old one.",
                           20, {800, -10}, {300, 90}, fd::TextAlignment::TopLeft);
    help->wrap = true;
  }

  warning_ = Label(panel, "", 22, {30, -596}, {1100, 30}, fd::TextAlignment::Left);
  warning_->color = kWarn;
  PushButton(panel, "Reset to defaults", {30, -628}, {300, 40}, [this] { ResetToDefaults(); });
  PushButton(panel, "Back", {1130 - 200, -628}, {200, 40}, [this] { Close(); });
  ShowPage(0);
}

// The focused control is noted before returnTo is hidden, so it is the one the player came from
// and Close can give the focus back to it.
void OptionsScreen::Open() {
  Build();
  if (fd::UiSystem* ui = scene().System<fd::UiSystem>()) opener_ = ui->focus().focused();
  if (fd::SceneObject* back = returnTo.Get()) back->SetActive(false);
  gameObject().SetActive(true);
  EndCapture();
  ShowPage(0);
  if (fd::FocusGroup* g = focusGroup_.Get()) {
    // Needed when Close cut a wait short: EndCapture leaves the group off for a later Update to
    // enable.
    g->SetEnabled(true);
    g->firstSelected = rows().empty() ? fd::Handle<fd::Selectable>() : rows()[0].control;
  }
}

// Saves even if Update has not yet written a slider change. returnTo is shown before the focus
// goes back, since the opener may sit on that panel, and onClose comes last, when the screen is
// already hidden.
void OptionsScreen::Close() {
  EndCapture();
  fd::GameOptions::Get().Save();
  dirty_ = false;
  gameObject().SetActive(false);
  if (fd::SceneObject* back = returnTo.Get()) back->SetActive(true);
  // Keys and the pad carry on from the control that opened the screen.
  if (fd::Selectable* from = opener_.Get()) FocusOn(from);
  opener_.Reset(nullptr);
  onClose.Invoke();
}

void OptionsScreen::ResetToDefaults() {
  EndCapture();
  fd::GameOptions::Get().ResetAll();
}

// Numbers outside 0 to 3 are clamped; wrapping round is up to the caller. page_ changes first
// because rows() depends on it, and EndCapture clears the row number before it repaints, so the
// old number is not looked up on the new page.
void OptionsScreen::ShowPage(int page) {
  page_ = std::clamp(page, 0, kPages - 1);
  EndCapture();
  for (int p = 0; p < kPages; ++p)
    if (fd::SceneObject* o = pageObjects_[std::size_t(p)].Get()) o->SetActive(p == page_);
  // Keys and the pad carry on from the page's first row once it has been laid out.
  pageFrame_ = fd::GameClock().frameCount();
  focusNext_ = rows().empty() ? fd::Handle<fd::Selectable>() : rows()[0].control;
  Refresh();
}

void OptionsScreen::FocusOn(fd::Selectable* control) {
  if (fd::UiSystem* ui = scene().System<fd::UiSystem>()) ui->focus().Focus(control);
}

// Looks only at the page showing; focus on a tab or a bottom button gives -1.
int OptionsScreen::selected() const {
  for (int i = 0; i < int(rows().size()); ++i)
    if (const fd::Selectable* c = rows()[std::size_t(i)].control.Get(); c && c->isFocused()) return i;
  return -1;
}

void OptionsScreen::Select(int row) {
  if (row < 0 || row >= int(rows().size())) return;
  FocusOn(rows()[std::size_t(row)].control.Get());
}

// Writes to GameOptions and leaves the slider and the text to the watcher's Refresh. A row number
// off the page, or a key without a definition, changes nothing.
void OptionsScreen::Step(int row, int direction) {
  if (row < 0 || row >= int(rows().size())) return;
  const Row& r = rows()[std::size_t(row)];
  fd::GameOptions& o = fd::GameOptions::Get();
  const fd::OptionDef* d = o.Find(r.key);
  if (!d) return;
  switch (r.kind) {
    case RowKind::Number: {
      // Without a step of its own an option moves a twentieth of its range: 0 to 1 gives 0.05.
      float step = d->step > 0 ? d->step : (d->max - d->min) / 20;
      // Whole-number options with a wide range move five at a time.
      if (d->step == 1.0f && d->max - d->min > 20) step = 5;
      o.SetNumber(r.key, o.Number(r.key) + float(direction) * step);
      break;
    }
    // A flag has two states, so the direction does not matter.
    case RowKind::Flag: o.SetFlag(r.key, !o.Flag(r.key)); break;
    case RowKind::Choice: {
      int n = int(d->choices.size());
      // The remainder keeps its sign in C++, so n is added before the second one: with three
      // choices, a step back from 0 gives (-1 + 3) % 3 = 2.
      o.SetNumber(r.key, float(((int(o.Number(r.key)) + direction) % n + n) % n));
      break;
    }
    case RowKind::Binding: break;
  }
}

// Rows other than bindings just step forward. For a binding this starts a wait of up to six
// seconds: capturing_ marks the row on this screen, while the shared awaiting_ holds back the
// pause keys.
void OptionsScreen::Activate(int row) {
  if (row < 0 || row >= int(rows().size())) return;
  const Row& r = rows()[std::size_t(row)];
  if (r.kind != RowKind::Binding) return Step(row, 1);
  capturing_ = row;
  awaiting_ = this;
  captureLeft_ = 6.0f;
  captureFrame_ = fd::GameClock().frameCount();
  // The focus engine stands aside while a key is awaited: Escape gives up the wait, it does
  // not close the screen, and Enter or an arrow can be bound.
  if (fd::FocusGroup* g = focusGroup_.Get()) {
    g->firstSelected = r.control;
    g->SetEnabled(false);
  }
  Refresh();
}

// Covers both update orders: a caller that runs before this screen's Update still sees awaiting_,
// and one that runs after it in the same frame sees awaitEndedFrame_. Without the second test, the
// Escape that gives up a wait could also pause the game.
bool OptionsScreen::KeyAwaited() { return awaiting_ || fd::GameClock().frameCount() == awaitEndedFrame_; }

// Does nothing without a wait, so callers need not ask first. capturing_ is cleared before
// Refresh, so the row shows its value again and not the prompt.
void OptionsScreen::EndCapture() {
  if (capturing_ < 0) return;
  capturing_ = -1;
  if (awaiting_ == this) {
    awaiting_ = nullptr;
    awaitEndedFrame_ = fd::GameClock().frameCount();
  }
  captureFrame_ = fd::GameClock().frameCount();
  Refresh();
}

// The wait ends first, so the repaint that follows the change shows the new label instead of the
// prompt.
void OptionsScreen::Bind(const std::string& key, const std::string& path) {
  EndCapture();
  fd::GameOptions::Get().SetText(key, path);
}

// Field of view and touch button size are stored in the unit shown and only rounded. Pad look
// speed and brightness appear as factors such as "1.00"; the other numbers are fractions and go
// through Percent.
std::string OptionsScreen::ValueText(const Row& r) const {
  const fd::GameOptions& o = fd::GameOptions::Get();
  switch (r.kind) {
    case RowKind::Number: {
      float v = o.Number(r.key);
      if (r.key == opt::kFov) return std::to_string(int(std::lround(v))) + "\u00b0";
      if (r.key == opt::kTouchButtonSize) return std::to_string(int(std::lround(v))) + " %";
      if (r.key == opt::kPadLookSpeed || r.key == opt::kBrightness) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.2f", double(v));
        return buf;
      }
      return Percent(v);
    }
    case RowKind::Flag: return o.Flag(r.key) ? "On" : "Off";
    case RowKind::Choice: {
      std::string c = o.Text(r.key);
      // toupper is undefined for a negative char, hence the cast.
      if (!c.empty()) c[0] = char(std::toupper(static_cast<unsigned char>(c[0])));
      return c;
    }
    case RowKind::Binding: return BoundLabel(r.key);
  }
  return {};
}

std::string OptionsScreen::warning() const { return warning_ ? warning_->text : std::string(); }

// Repaints only the page showing; the others catch up when ShowPage brings them in. refreshing_
// stays true throughout, so neither the watcher nor the slider callbacks act on the repaint's own
// changes.
void OptionsScreen::Refresh() {
  if (!built_) return;
  refreshing_ = true;
  const fd::GameOptions& o = fd::GameOptions::Get();
  for (int i = 0; i < int(rows().size()); ++i) {
    const Row& r = rows()[std::size_t(i)];
    if (fd::Text* t = r.value.Get()) {
      bool waiting = i == capturing_;
      const BindSlot* slot = FindBindSlot(r.key);
      t->SetText(waiting ? (slot && slot->device == fd::DeviceKind::Gamepad ? "Press a button" : "Press a key")
                         : ValueText(r));
    }
    if (fd::Slider* s = r.slider.Get()) s->SetValueWithoutNotify(o.Number(r.key));
  }
  for (int p = 0; p < int(tabs_.size()); ++p)
    if (fd::SceneObject* tab = tabs_[std::size_t(p)].Get())
      if (auto* img = tab->GetComponent<fd::Image>()) img->color = p == page_ ? kRowSelected : kControl;
  // The calibration picture through the same curve as the final pass.
  float gamma = 1.0f / std::max(0.1f, o.Number(opt::kBrightness));
  if (fd::Image* m = calibrationMark_.Get()) {
    // Brightness 1 leaves the mark at 0.035; brightness 2 gives an exponent of 0.5 and lifts it to
    // about 0.19. The floor of 0.1 above rules out a division by zero and caps the exponent at 10.
    float c = std::pow(kCalibrationLevel, gamma);
    m->color = {c, c, c, 1};
  }
  std::string warn;
  // Checks the bindings of both devices whichever page shows. The first clash in slot order takes
  // the single warning line.
  for (const BindSlot& s : BindSlots()) {
    auto clash = BindingConflicts(s.key);
    if (clash.empty()) continue;
    warn = BoundLabel(s.key) + " is bound to both \"" + s.label + "\" and \"" + clash[0]->label +
           "\": one of them should move.";
    break;
  }
  if (fd::Text* w = warning_.Get()) w->SetText(warn);
  refreshing_ = false;
}

// Runs only while capturing_ is a row of the page showing. Giving up is tested before new keys are
// read, which is why Escape cannot be bound.
void OptionsScreen::Capture() {
  fd::InputDevices* in = fd::InputDevices::Get();
  const Row& r = rows()[std::size_t(capturing_)];
  const BindSlot* slot = FindBindSlot(r.key);
  // The press that began the wait is not the new key.
  if (fd::GameClock().frameCount() == captureFrame_) return;
  // Unscaled, because a pause sets timeScale to 0 and the wait would otherwise not run out there.
  captureLeft_ -= fd::GameClock().unscaledDeltaTime();
  if (!in || !slot || captureLeft_ <= 0 || in->keyboard().WasPressedThisFrame(fd::Key::Escape)) return EndCapture();
  // A click or a tap elsewhere gives up too (on another binding it starts that one's wait).
  if (in->mouse().WasPressedThisFrame(fd::MouseButton::Left)) return EndCapture();
  for (const fd::TouchSlot& t : in->touch().slots)
    if (t.fingerId >= 0 && t.phase == fd::TouchPhase::Began) return EndCapture();
  // Only the row's own device can supply the new binding. If several keys go down in one frame,
  // the one with the lowest number is taken.
  if (slot->device == fd::DeviceKind::Keyboard) {
    for (std::size_t k = 0; k < fd::kKeyCount; ++k)
      if (in->keyboard().pressed.test(k)) return Bind(r.key, fd::KeyPath(static_cast<fd::Key>(k)));
  } else {
    for (std::size_t b = 0; b < fd::kGamepadButtonCount; ++b) {
      auto button = static_cast<fd::GamepadButton>(b);
      if (!in->gamepad().WasPressedThisFrame(button)) continue;
      // The pad's back button gives up, as Escape does.
      if (button == fd::GamepadButton::Select) return EndCapture();
      return Bind(r.key, fd::GamepadButtonPath(button));
    }
  }
}

// The first three branches exclude one another, so a shoulder button taken as a new binding does
// not also turn the page.
void OptionsScreen::Update() {
  fd::FocusGroup* group = focusGroup_.Get();
  if (capturing_ >= 0) {
    Capture();
  } else if (group && !group->enabled() && fd::GameClock().frameCount() > captureFrame_) {
    // A frame after the wait, so the key just taken does not also press or move.
    group->SetEnabled(true);
  } else if (fd::InputDevices* in = fd::InputDevices::Get()) {
    const fd::GamepadState& g = in->gamepad();
    // Both shoulders in one frame cancel out. Adding kPages below keeps the sum from going
    // negative: left from page 0 gives (0 - 1 + 4) % 4 = 3.
    int turn = int(g.WasPressedThisFrame(fd::GamepadButton::RightShoulder)) -
               int(g.WasPressedThisFrame(fd::GamepadButton::LeftShoulder));
    if (turn != 0) ShowPage((page_ + turn + kPages) % kPages);
  }
  if (fd::Selectable* next = focusNext_.Get(); next && fd::GameClock().frameCount() > pageFrame_) {
    FocusOn(next);
    focusNext_.Reset(nullptr);
  }
  // The row of the control under the focus or the pointer is lit.
  for (int i = 0; i < int(rows().size()); ++i) {
    const Row& r = rows()[std::size_t(i)];
    const fd::Selectable* c = r.control.Get();
    bool lit = i == capturing_ || (c && (c->isFocused() || c->isHovered()));
    if (fd::Image* bg = r.background.Get()) bg->color = lit ? kRowSelected : kRow;
  }
  // Waits until no slider on the page is held, so a drag is not written to storage on each frame.
  if (dirty_) {
    bool dragging = false;
    for (const Row& r : rows())
      if (fd::Slider* s = r.slider.Get()) dragging = dragging || s->isPressed();
    if (!dragging) {
      fd::GameOptions::Get().Save();
      dirty_ = false;
    }
  }
}
