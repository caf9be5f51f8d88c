/*
 * Turns a JSON action map document into an ActionSet, then looks up its parts and decides which
 * bindings may feed their actions. FromJson walks the maps in document order, building a map's
 * actions before its bindings because bindings find their action by name, and the first problem
 * ends the build with an ActionSetError. The maps own the actions, and actions_ points at the same
 * objects for searches across maps. SetBindingMask and SetDevices store a filter and run
 * RefreshLiveBindings, which rewrites the live flags that InputAction::Evaluate reads.
 */
#include "platform/input/ActionSet.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

namespace fd {

namespace {

using Json = nlohmann::json;

[[noreturn]] void Fail(const std::string& path, const std::string& problem) {
  throw ActionSetError("action map document " + (path.empty() ? std::string("/") : path) + ": " + problem);
}

// The pointer leads into the parsed document and is valid only as long as that is. A key that is
// present but null is returned as found, so the typed readers below reject it; only an absent key
// gives the default.
const Json* Member(const Json& o, const char* key, const std::string& path, bool required) {
  auto it = o.find(key);
  if (it == o.end()) {
    if (required) Fail(path, std::string("missing \"") + key + "\"");
    return nullptr;
  }
  return &*it;
}

std::string String(const Json& o, const char* key, const std::string& path, bool required = false) {
  const Json* v = Member(o, key, path, required);
  if (!v) return {};
  if (!v->is_string()) Fail(path + "/" + key, "expected a string");
  return v->get<std::string>();
}

bool Bool(const Json& o, const char* key, const std::string& path) {
  const Json* v = Member(o, key, path, false);
  if (!v) return false;
  if (!v->is_boolean()) Fail(path + "/" + key, "expected true or false");
  return v->get<bool>();
}

const Json& Array(const Json& o, const char* key, const std::string& path, bool required) {
  // Static, because the reference returned for an absent list must outlive the call.
  static const Json empty = Json::array();
  const Json* v = Member(o, key, path, required);
  if (!v) return empty;
  if (!v->is_array()) Fail(path + "/" + key, "expected a list");
  return *v;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

ActionSet::~ActionSet() = default;

std::unique_ptr<ActionSet> ActionSet::FromJson(std::string_view text) {
  // With exceptions turned off, a syntax error comes back as a discarded value, so it can be
  // reported as an ActionSetError like the rest.
  Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) Fail("", "not valid JSON");
  if (!doc.is_object()) Fail("", "expected an object");

  // The constructor is private, which rules out make_unique. Ownership from the start means a Fail
  // further down frees the half-built set.
  std::unique_ptr<ActionSet> set(new ActionSet());
  if (const Json* v = Member(doc, "version", "", false)) {
    if (!v->is_number_integer()) Fail("/version", "expected a whole number");
    set->version_ = v->get<int>();
  }
  set->name_ = String(doc, "name", "");

  const Json& maps = Array(doc, "maps", "", true);
  for (std::size_t m = 0; m < maps.size(); ++m) {
    const std::string mp = "/maps/" + std::to_string(m);
    const Json& mj = maps[m];
    if (!mj.is_object()) Fail(mp, "expected an object");
    std::unique_ptr<ActionMap> map(new ActionMap(*set, String(mj, "name", mp, true), String(mj, "id", mp)));
    if (map->name().empty()) Fail(mp + "/name", "a map needs a name");

    const Json& actions = Array(mj, "actions", mp, true);
    for (std::size_t a = 0; a < actions.size(); ++a) {
      const std::string ap = mp + "/actions/" + std::to_string(a);
      const Json& aj = actions[a];
      if (!aj.is_object()) Fail(ap, "expected an object");
      std::string name = String(aj, "name", ap, true);
      // ActionSet::FindAction splits "Map/Action" at the first slash, so an action name containing
      // one could not be found through it.
      if (name.empty() || name.find('/') != std::string::npos) Fail(ap + "/name", "an action needs a name without '/'");
      // FindAction ignores case and checks ids too, so "jump" after "Jump" is refused, as is a
      // name equal to an earlier action's id.
      if (map->FindAction(name)) Fail(ap + "/name", "a second action named \"" + name + "\"");
      std::string type = String(aj, "type", ap, true);
      ActionType t = type == "Value" ? ActionType::Value : type == "Button" ? ActionType::Button
                   : type == "PassThrough" ? ActionType::PassThrough : ActionType::Value;
      if (type != "Value" && type != "Button" && type != "PassThrough")
        Fail(ap + "/type", "expected \"Value\", \"Button\" or \"PassThrough\", found \"" + type + "\"");
      std::unique_ptr<InputAction> action(new InputAction(*map, name, String(aj, "id", ap), t));
      action->expectedControlType_ = String(aj, "expectedControlType", ap);
      action->processors_ = String(aj, "processors", ap);
      action->interactions_ = String(aj, "interactions", ap);
      action->initialStateCheck_ = Bool(aj, "initialStateCheck", ap);
      map->actions_.push_back(std::move(action));
    }

    const Json& bindings = Array(mj, "bindings", mp, true);
    InputAction* composite = nullptr;  // the action whose composite the next parts belong to
    for (std::size_t b = 0; b < bindings.size(); ++b) {
      const std::string bp = mp + "/bindings/" + std::to_string(b);
      const Json& bj = bindings[b];
      if (!bj.is_object()) Fail(bp, "expected an object");
      ActionBinding binding;
      binding.name = String(bj, "name", bp);
      binding.id = String(bj, "id", bp);
      binding.path = String(bj, "path", bp, true);
      binding.interactions = String(bj, "interactions", bp);
      binding.processors = String(bj, "processors", bp);
      binding.groups = String(bj, "groups", bp);
      binding.action = String(bj, "action", bp);
      binding.isComposite = Bool(bj, "isComposite", bp);
      binding.isPartOfComposite = Bool(bj, "isPartOfComposite", bp);
      // The map gets its own copy, separate from the one the action receives below, so an override
      // applied to the action later does not show in this list.
      map->bindings_.push_back(binding);

      // An empty action name gives null. A part may leave its action out and follow the composite,
      // but other bindings fail below.
      InputAction* action = map->FindAction(binding.action);
      if (binding.isPartOfComposite) {
        if (!composite) Fail(bp, "a composite part with no composite before it");
        if (action && action != composite) Fail(bp + "/action", "a part must feed its composite's action");
        // The position in this list becomes the part's role, which SourceValue uses as an index:
        // up 0, down 1, left 2, right 3. The two must stay in step.
        static const char* const kRoles[] = {"up", "down", "left", "right"};
        auto role = std::find(std::begin(kRoles), std::end(kRoles), Lower(binding.name));
        if (role == std::end(kRoles)) Fail(bp + "/name", "expected up, down, left or right, found \"" + binding.name + "\"");
        auto control = ParseControlPath(binding.path);
        if (!control) Fail(bp + "/path", "unknown control \"" + binding.path + "\"");
        InputAction::Part part{*control, static_cast<std::uint8_t>(role - std::begin(kRoles)), composite->bindings_.size()};
        composite->bindings_.push_back(binding);
        composite->parts_.push_back(part);
        // The composite's source is still its action's last one, since a plain binding ends the
        // composite. That also keeps its parts in one unbroken run of parts_.
        composite->sources_.back().partCount++;
        continue;
      }
      if (!action) Fail(bp + "/action", "no action named \"" + binding.action + "\" in map \"" + map->name() + "\"");
      // A source records indexes, which stay right while the vectors grow. If the action already
      // has one plain binding, a composite gets binding 1 and firstPart 1, and its four directions
      // fill parts_ 1 to 4.
      InputAction::Source source;
      source.binding = action->bindings_.size();
      source.firstPart = static_cast<std::uint32_t>(action->parts_.size());
      action->bindings_.push_back(binding);
      if (binding.isComposite) {
        std::string kind = Lower(binding.path);
        if (kind != "2dvector" && kind != "dpad") Fail(bp + "/path", "unknown composite \"" + binding.path + "\"");
        composite = action;
      } else {
        auto control = ParseControlPath(binding.path);
        if (!control) Fail(bp + "/path", "unknown control \"" + binding.path + "\"");
        // Role 4 lies outside the four directions and marks a control read directly.
        action->parts_.push_back({*control, 4, source.binding});
        source.partCount = 1;
        composite = nullptr;
      }
      action->sources_.push_back(source);
    }

    for (const auto& a : map->actions_) set->actions_.push_back(a.get());
    set->bindings_.insert(set->bindings_.end(), map->bindings_.begin(), map->bindings_.end());
    set->maps_.push_back(std::move(map));
  }

  const Json& schemes = Array(doc, "controlSchemes", "", false);
  for (std::size_t i = 0; i < schemes.size(); ++i) {
    const std::string sp = "/controlSchemes/" + std::to_string(i);
    if (!schemes[i].is_object()) Fail(sp, "expected an object");
    set->controlSchemes_.push_back({String(schemes[i], "name", sp, true), String(schemes[i], "bindingGroup", sp)});
  }
  return set;
}

ActionMap* ActionSet::FindActionMap(std::string_view nameOrId, bool throwIfNotFound) const {
  // Two masks are used, because one holding both name and id would need both to match. An empty
  // string is kept out, as an empty mask would match the first map.
  if (!nameOrId.empty()) {
    ActionBinding byName, byId;
    byName.name = std::string(nameOrId);
    byId.id = std::string(nameOrId);
    for (const auto& m : maps_) {
      ActionBinding self;
      self.name = m->name();
      self.id = m->id();
      if (byName.Matches(self) || byId.Matches(self)) return m.get();
    }
  }
  if (throwIfNotFound) throw ActionSetError("no action map \"" + std::string(nameOrId) + "\" in " + name_);
  return nullptr;
}

InputAction* ActionSet::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
  InputAction* found = nullptr;
  auto slash = nameOrId.find('/');
  if (slash != std::string_view::npos) {
    if (ActionMap* m = FindActionMap(nameOrId.substr(0, slash))) found = m->FindAction(nameOrId.substr(slash + 1));
  } else {
    for (const auto& m : maps_)
      if ((found = m->FindAction(nameOrId))) break;
  }
  if (!found && throwIfNotFound) throw ActionSetError("no action \"" + std::string(nameOrId) + "\" in " + name_);
  return found;
}

// Searches the actions' own copies, so the index fits ApplyBindingOverride on the action returned.
int ActionSet::FindBinding(const ActionBinding& mask, InputAction*& action) const {
  for (InputAction* a : actions_)
    for (std::size_t i = 0; i < a->bindings_.size(); ++i)
      if (mask.Matches(a->bindings_[i])) {
        action = a;
        return static_cast<int>(i);
      }
  action = nullptr;
  return -1;
}

bool ActionSet::Contains(const InputAction* action) const {
  return action && std::find(actions_.begin(), actions_.end(), action) != actions_.end();
}

void ActionSet::SetBindingMask(std::optional<ActionBinding> mask) {
  bindingMask_ = std::move(mask);
  RefreshLiveBindings();
}

void ActionSet::SetDevices(std::optional<std::vector<DeviceKind>> devices) {
  devices_ = std::move(devices);
  RefreshLiveBindings();
}

void ActionSet::RefreshLiveBindings() {
  for (InputAction* a : actions_) {
    for (InputAction::Source& s : a->sources_) {
      const ActionBinding& head = a->bindings_[s.binding];
      s.live = false;
      for (std::uint32_t i = s.firstPart; i < s.firstPart + s.partCount; ++i) {
        InputAction::Part& p = a->parts_[i];
        const ActionBinding& own = a->bindings_[p.binding];
        // A part passes if the mask matches it or its composite's head, so a group set only on the
        // head lets the whole composite through. For a plain binding both are the same record.
        bool masked = !bindingMask_ || bindingMask_->Matches(own) || bindingMask_->Matches(head);
        // No list admits every device; an empty list admits none.
        bool device = !devices_ || std::find(devices_->begin(), devices_->end(), p.control.device) != devices_->end();
        p.live = masked && device;
        s.live = s.live || p.live;
      }
    }
  }
}

void ActionSet::Enable() {
  for (const auto& m : maps_) m->Enable();
}

void ActionSet::Disable() {
  for (const auto& m : maps_) m->Disable();
}

}  // namespace fd
