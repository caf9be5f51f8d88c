/*
 * Keeps prompts and shortcuts in step with the player's bindings through GameOptions watches. Each
 * component registers in Awake under its own pointer, and its callback rebuilds the whole result
 * from the current bindings. OnDestroy removes the watch because the callback captures this.
 */
#include "player/KeyPrompt.h"

#include <algorithm>

#include "platform/core/GameOptions.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Shortcut.h"
#include "player/PlayerOptions.h"

namespace {

// The slots a prompt names, in order, each once.
std::vector<std::string> SlotsIn(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1)) {
    std::size_t end = text.find('}', at);
    if (end == std::string::npos) break;
    std::string key = text.substr(at + 1, end - at - 1);
    // Unknown names need no watch, since Resolved prints them as written.
    if (FindBindSlot(key) && std::find(out.begin(), out.end(), key) == out.end()) out.push_back(key);
  }
  return out;
}

}  // namespace

std::string KeyPrompt::Resolved() const {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find('{'); at != std::string::npos; at = text.find('{', from)) {
    std::size_t end = text.find('}', at);
    // An unclosed brace ends the scan; the return below copies it and the rest unchanged.
    if (end == std::string::npos) break;
    std::string key = text.substr(at + 1, end - at - 1);
    out += text.substr(from, at - from);
    // An unknown name stays as written, so a typo shows on screen rather than vanishing.
    out += FindBindSlot(key) ? BoundLabel(key) : text.substr(at, end - at + 1);
    // In "Free [{key_release}]" the braces sit at 6 and 18, so from becomes 19 and "]" remains.
    from = end + 1;
  }
  return out + text.substr(std::min(from, text.size()));
}

void KeyPrompt::Awake() {
  // The watched slots are collected once, here, so text must be set before Awake.
  fd::GameOptions::Get().Watch(this, SlotsIn(text), [this] {
    fd::Text* t = target ? target.Get() : gameObject().GetComponent<fd::Text>();
    if (t) t->SetText(Resolved());
  });
}

void KeyPrompt::OnDestroy() { fd::GameOptions::Get().Unwatch(this); }

void BoundShortcut::Awake() {
  fd::GameOptions::Get().Watch(this, slots, [this] {
    fd::Shortcut* s = gameObject().GetComponent<fd::Shortcut>();
    if (!s) s = gameObject().AddComponent<fd::Shortcut>();
    // Without clearing, the previously bound control would still trigger after a rebinding.
    s->controls.clear();
    for (const std::string& key : slots) {
      if (auto c = BoundControl(key)) s->controls.push_back({BoundPath(key), *c});
    }
  });
}

void BoundShortcut::OnDestroy() { fd::GameOptions::Get().Unwatch(this); }
