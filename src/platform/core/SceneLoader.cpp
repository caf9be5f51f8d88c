/*
 * Turns a scene file into live objects in two stages. Parse reads the file and takes the expanded
 * tree from the baked cache while the prefabs recorded there still match; otherwise ParseText
 * expands the prefabs, checks that ids are unique, and the result is cached. Build then walks that
 * tree: layer names, objects, component settings, deferred references and last the scene's
 * systems. Build indexes the tree without repeating the checks of the expansion, so it must be
 * given a document made by this loader. Bad data travels as SceneDataError and leaves Parse,
 * ParseText and Build as a one-line message.
 */
#include "platform/core/SceneLoader.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/BakedCache.h"
#include "platform/core/FileReader.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneCache.h"
#include "platform/core/SceneObject.h"

namespace fd {

using detail::Fail;

// The size is tested before any parsing. The counts give the number of values in the text, which
// Expander adds up to limit the expanded scene.
Json ParseJsonLimited(std::string_view text, int maxDepth, std::size_t maxBytes, JsonCounts* counts) {
  if (text.size() > maxBytes)
    Fail("", "file is " + std::to_string(text.size()) + " bytes, more than the limit of " + std::to_string(maxBytes));
  JsonLimits limits;
  limits.maxDepth = maxDepth;
  return ParseJson(text, limits, counts);
}

namespace {

// A member outside these lists is an error, so a misspelled one is reported instead of being
// quietly ignored.
const std::set<std::string, std::less<>> kObjectKeys = {"id", "name", "tag", "layer", "active", "position",
                                                         "rotation", "scale", "components", "children",
                                                         "prefab", "overrides"};
// "version" is accepted here but not carried into the expanded tree.
const std::set<std::string, std::less<>> kTopKeys = {"name", "settings", "objects", "version"};

// Names show in messages, logs and on screen: no byte a terminal would act on.
bool HasControl(std::string_view s) {
  // The cast matters where char is signed: bytes of UTF-8 text above 0x7f would be negative there
  // and pass for control characters.
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

// Fails with an empty JSON path, since only the caller knows where the file was named; LoadPrefab
// adds that place.
std::string ReadLimited(const std::string& root, const std::string& rel, FileKind kind) {
  FileRead r = ReadFile(root + "/" + rel, kind, root, rel);
  if (!r) Fail("", r.missing() ? "cannot read '" + rel + "': no such file" : r.problem);
  return std::move(r.bytes);
}

/// Expands prefabs into one tree with scoped ids, checking shape as it goes.
class Expander {
 public:
  // One Expander serves one scene: its counts, loaded prefabs and numbers for unnamed instances
  // build up over the run. The weight starts at the scene's own values, so the limit covers them
  // as well as the prefabs. inputs may be null when no record of the prefabs is wanted.
  Expander(const TypeRegistry& types, const std::string& root, std::size_t sceneValues,
           std::vector<scenecache::Input>* inputs)
      : types_(types), root_(root), weight_(sceneValues), inputs_(inputs) {}

  // Takes the parsed file apart as it goes: its values are moved into the expanded tree, not
  // copied (copying the house's tree was half of its parse).
  Json ExpandScene(Json& doc) {
    if (!doc.is_object()) Fail("", "a scene file must be a JSON object");
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (!kTopKeys.count(it.key())) Fail("/" + it.key(), "unknown top-level member '" + it.key() + "'");
    if (!doc.contains("objects")) Fail("/objects", "a scene needs an \"objects\" list");
    Json& objects = doc["objects"];
    if (!objects.is_array()) Fail("/objects", "expected a list of objects");
    if (doc.contains("name") && !doc["name"].is_string()) Fail("/name", "expected a string");
    if (doc.contains("name") && HasControl(doc["name"].get_ref<const std::string&>()))
      Fail("/name", "a name holds a control character");
    if (doc.contains("settings") && !doc["settings"].is_object()) Fail("/settings", "expected an object");
    // The result has name, settings and objects whatever the file left out, which lets Build index
    // settings and objects without looking first.
    Json out = Json::object();
    out["name"] = doc.value("name", std::string("Scene"));
    out["settings"] = doc.contains("settings") ? std::move(doc["settings"]) : Json::object();
    Json list = Json::array();
    for (std::size_t i = 0; i < objects.size(); ++i)
      list.push_back(Expand(objects[i], "", "/objects/" + std::to_string(i), 0));
    out["objects"] = std::move(list);
    return out;
  }

 private:
  // Runs on scene objects, prefab roots and override patches alike, before anything is merged or
  // moved. A '/' is refused in an id because expansion joins scopes and ids with it. The values of
  // layer, position, rotation and scale are not looked at here; their readers check them in Build.
  static void CheckObjectShape(const Json& o, const std::string& path) {
    if (!o.is_object()) Fail(path, "expected an object, found " + detail::Describe(o));
    for (auto it = o.begin(); it != o.end(); ++it)
      if (!kObjectKeys.count(it.key())) Fail(path + "/" + it.key(), "unknown object member '" + it.key() + "'");
    if (o.contains("id") && (!o["id"].is_string() || o["id"].get<std::string>().empty() ||
                             o["id"].get<std::string>().find('/') != std::string::npos))
      Fail(path + "/id", "an id is a non-empty string without '/'");
    for (const char* k : {"name", "tag"}) {
      if (o.contains(k) && !o[k].is_string()) Fail(path + "/" + k, "expected a string");
      if (o.contains(k) && HasControl(o[k].get_ref<const std::string&>()))
        Fail(path + "/" + k, std::string("a ") + k + " holds a control character");
    }
    if (o.contains("id") && HasControl(o["id"].get_ref<const std::string&>()))
      Fail(path + "/id", "an id holds a control character");
    if (o.contains("active") && !o["active"].is_boolean()) Fail(path + "/active", "expected true or false");
    if (o.contains("children") && !o["children"].is_array()) Fail(path + "/children", "expected a list of objects");
    if (o.contains("components") && !o["components"].is_array()) Fail(path + "/components", "expected a list of components");
    if (o.contains("components") && o["components"].size() > SceneLoader::kMaxComponentsPerObject)
      Fail(path + "/components", "more than " + std::to_string(SceneLoader::kMaxComponentsPerObject) + " components on one object");
    if (o.contains("overrides") && !o["overrides"].is_object()) Fail(path + "/overrides", "expected an object keyed by id");
    if (o.contains("overrides") && !o.contains("prefab")) Fail(path + "/overrides", "overrides need a prefab");
  }

  // Called on the merged list, so settings added by an instance or an override are checked
  // together with the prefab's own. Only the names of settings are checked; their values are read
  // in Build, which uses create and FindField without testing them again because of this pass.
  void CheckComponents(const Json& list, const std::string& path) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string p = path + "/" + std::to_string(i);
      const Json& c = list[i];
      if (!c.is_object()) Fail(p, "expected a component object");
      if (!c.contains("type") || !c["type"].is_string()) Fail(p + "/type", "a component needs a \"type\"");
      std::string type = c["type"].get<std::string>();
      const TypeInfo* info = types_.Find(type);
      if (!info) Fail(p + "/type", "unknown component type '" + type + "'");
      if (!info->create) Fail(p + "/type", "component type '" + type + "' cannot be created");
      for (auto it = c.begin(); it != c.end(); ++it) {
        // These two belong to the loader and are not fields of the component type.
        if (it.key() == "type" || it.key() == "enabled") continue;
        if (!info->FindField(it.key())) Fail(p + "/" + it.key(), "unknown setting '" + it.key() + "' of " + type);
      }
      if (c.contains("enabled") && !c["enabled"].is_boolean()) Fail(p + "/enabled", "expected true or false");
    }
  }

  // Merges an instance's or an override's members into a prefab object.
  // Both move the patch's values into the target.
  static void MergeChildren(Json& target, Json& children) {
    // Indexing adds a null member when the target has no children, and the next line makes it a
    // list. Added children come after those already there.
    Json& mine = target["children"];
    if (!mine.is_array()) mine = Json::array();
    for (Json& ch : children) mine.push_back(std::move(ch));
  }

  // Components are matched by type and merged setting by setting, children are appended, and other
  // members are replaced whole. With {"type": "Lamp", "range": 5, "on": true} in the prefab and
  // {"type": "Lamp", "range": 9} in the patch, range becomes 9 and on stays true. The members
  // prefab, overrides and id describe the instance itself and are left in the patch. Two patch
  // entries of one type both land on the first such component.
  static void MergeInto(Json& target, Json& patch, bool withChildren = true) {
    for (auto it = patch.begin(); it != patch.end(); ++it) {
      const std::string& k = it.key();
      if (k == "prefab" || k == "overrides" || k == "id") continue;
      if (k == "components") {
        Json& mine = target["components"];
        if (!mine.is_array()) mine = Json::array();
        for (Json& pc : it.value()) {
          bool merged = false;
          if (pc.is_object() && pc.contains("type"))
            for (Json& c : mine)
              if (c.is_object() && c.value("type", Json()) == pc["type"]) {
                for (auto f = pc.begin(); f != pc.end(); ++f) c[f.key()] = std::move(f.value());
                merged = true;
                // The search has to end here: the values of pc, its type among them, have been
                // moved out, so another comparison would use an emptied type.
                break;
              }
          if (!merged) mine.push_back(std::move(pc));
        }
      } else if (k == "children") {
        if (withChildren) MergeChildren(target, it.value());
      } else {
        target[k] = std::move(it.value());
      }
    }
  }

  // Every object of a prefab by its id (the first of a repeated id wins, as a search would).
  struct Local {
    // Points into this instance's copy of the prefab, and holds only while no list containing the
    // object grows.
    Json* object;
    int depth;
  };
  // Visits a parent before its children, so the outermost of two equal ids is kept. Nested prefabs
  // are not yet expanded at this point: an override can reach a nested instance by its id, but not
  // the objects inside it. Entries that are no objects are passed over, as their shape is checked
  // later.
  static void IndexIds(Json& o, int depth, std::unordered_map<std::string, Local>& out) {
    if (!o.is_object()) return;
    auto id = o.find("id");
    if (id != o.end() && id->is_string()) out.try_emplace(id->get<std::string>(), Local{&o, depth});
    auto ch = o.find("children");
    if (ch != o.end() && ch->is_array())
      for (Json& c : *ch) IndexIds(c, depth + 1, out);
  }

  // Reads and parses each prefab once per scene, and so records it once in the inputs. The
  // returned reference stays good while further prefabs are loaded, because an unordered_map does
  // not move its elements when it grows.
  const Json& LoadPrefab(const std::string& rel, const std::string& path) {
    auto it = prefabs_.find(rel);
    if (it != prefabs_.end()) return it->second;
    std::string problem = CheckAssetPath(rel);
    if (!problem.empty()) Fail(path, problem);
    Json doc;
    try {
      JsonCounts counts;
      std::string text = ReadLimited(root_, rel, FileKind::Prefab);
      // Taken from the same bytes that are parsed next, so the record matches what was expanded
      // even if the file changes on disk meanwhile.
      if (inputs_) inputs_->push_back({rel, baked::Checksum(text)});
      doc = ParseJsonLimited(text, SceneLoader::kMaxDepth, SceneLoader::kMaxFileBytes, &counts);
      prefabValues_[rel] = counts.values;
    } catch (const SceneDataError& e) {
      // The error moves to the place that names the prefab; the path inside the prefab file goes
      // into the text.
      Fail(path, "prefab '" + rel + "': " + (e.path().empty() ? "" : e.path() + ": ") + e.problem());
    }
    if (!doc.is_object() || !doc.contains("object") || doc.size() != 1)
      Fail(path, "prefab '" + rel + "' must be {\"object\": {...}}");
    return prefabs_.emplace(rel, std::move(doc["object"])).first->second;
  }

  // An object without a prefab goes straight to ExpandBody. An instance is built from a copy of
  // its prefab: overrides are merged first, then the instance's own members, and the result is
  // expanded in a new scope. Only entering a prefab raises prefabDepth; plain children keep it. An
  // instance and its prefab's root count as one object.
  Json Expand(Json& in, const std::string& scope, const std::string& path, int prefabDepth) {
    CheckObjectShape(in, path);
    if (++count_ > SceneLoader::kMaxObjects) Fail(path, "more than " + std::to_string(SceneLoader::kMaxObjects) + " objects");
    Json o;
    std::string innerScope = scope;
    if (in.contains("prefab")) {
      if (!in["prefab"].is_string()) Fail(path + "/prefab", "expected a prefab asset path");
      std::string rel = in["prefab"].get<std::string>();
      if (prefabDepth >= SceneLoader::kMaxPrefabDepth) Fail(path + "/prefab", "prefabs nested too deeply");
      // stack_ holds the prefabs open on the way down to here, so using one prefab many times side
      // by side is fine, and only a chain such as A, B, A fails.
      if (stack_.count(rel)) Fail(path + "/prefab", "prefab '" + rel + "' includes itself");
      const Json& prefab = LoadPrefab(rel, path + "/prefab");
      // The prefab's own root is an object like any other: checked before anything merges
      // into it or walks its children and components.
      try {
        CheckObjectShape(prefab, path);
      } catch (const SceneDataError& e) {
        Fail(e.path(), "in prefab '" + rel + "': " + e.problem());
      }
      // Weigh each copy before making it, so prefabs cannot multiply a small file into gigabytes.
      weight_ += prefabValues_[rel];
      if (weight_ > SceneLoader::kMaxExpandedValues)
        Fail(path + "/prefab", "the scene with its prefabs expanded holds more than " +
                                   std::to_string(SceneLoader::kMaxExpandedValues) + " values");
      // A full copy, since merging and expanding move values out of what they work on and the
      // loaded prefab must stay whole for its next instance.
      Json base = prefab;
      if (in.contains("overrides")) {
        std::unordered_map<std::string, Local> local;
        IndexIds(base, 0, local);
        std::vector<std::pair<Local, Json*>> addChildren;
        for (auto it = in["overrides"].begin(); it != in["overrides"].end(); ++it) {
          auto found = local.find(it.key());
          if (found == local.end())
            Fail(path + "/overrides/" + JsonPathKey(it.key()),
                 "prefab '" + rel + "' has no object with id '" + Printable(it.key()) + "'");
          CheckObjectShape(it.value(), path + "/overrides/" + JsonPathKey(it.key()));
          // Children wait until all patches are merged: growing a list now could move objects that
          // local still points to.
          MergeInto(*found->second.object, it.value(), false);
          if (it.value().contains("children")) addChildren.emplace_back(found->second, &it.value());
        }
        // Added children move their siblings in memory: deepest targets first, so no
        // target is moved before its own children are added.
        std::stable_sort(addChildren.begin(), addChildren.end(),
                         [](const auto& a, const auto& b) { return a.first.depth > b.first.depth; });
        // With children added to the root (depth 0) and to a door in its list (depth 1), the door
        // goes first; the other way round, growing the root's list could move the door and leave
        // its pointer stale.
        for (auto& [target, patch] : addChildren) MergeChildren(*target.object, (*patch)["children"]);
      }
      // Comes after the overrides, so for the prefab's root the instance's own members win over an
      // override that names the root's id. The instance's id stays in place and is read next.
      MergeInto(base, in);
      // The instance's id names the prefab root; the prefab's inner ids live under it.
      std::string instanceId = in.value("id", std::string());
      // Gives an unnamed instance a scope such as "~0", so that the inner ids of two unnamed
      // copies are kept apart.
      if (instanceId.empty()) instanceId = "~" + std::to_string(anon_++);
      // Otherwise ExpandBody would place the root's own id below the instance scope.
      base.erase("id");
      stack_.insert(rel);
      // An instance "lamp" within scope "house" gets the scope "house/lamp", and a "bulb" inside
      // the prefab becomes "house/lamp/bulb".
      std::string instScope = scope.empty() ? instanceId : scope + "/" + instanceId;
      o = ExpandBody(base, instScope, path, prefabDepth + 1, "prefab '" + rel + "'");
      stack_.erase(rel);
      o["id"] = instScope;
      o["$scope"] = instScope;
      // The made-up id served as a scope only. The object itself stays without an id, while
      // "$scope" is kept so that references inside it resolve.
      if (!in.contains("id")) o.erase("id");
      return o;
    }
    o = ExpandBody(in, scope, path, prefabDepth, "");
    return o;
  }

  // Shared by plain objects and merged prefab copies: checks the components, makes the id a full
  // one and expands the children. where is empty for a plain object and otherwise names the prefab
  // in error messages.
  Json ExpandBody(Json& in, const std::string& scope, const std::string& path, int prefabDepth,
                  const std::string& where) {
    if (in.contains("components")) {
      try {
        CheckComponents(in["components"], path + "/components");
      } catch (const SceneDataError& e) {
        if (where.empty()) throw;
        Fail(e.path(), "in " + where + ": " + e.problem());
      }
    }
    // Children are expanded one by one below, each moved from where it stands.
    Json o = Json::object();
    for (auto it = in.begin(); it != in.end(); ++it)
      if (it.key() != "children") o[it.key()] = std::move(it.value());
    if (o.contains("id")) {
      std::string full = scope.empty() ? o["id"].get<std::string>() : scope + "/" + o["id"].get<std::string>();
      o["id"] = full;
    }
    // Tells Build where the references of this object start their search. It is not among the
    // accepted object keys, so a file cannot set it.
    o["$scope"] = scope;
    if (in.contains("children")) {
      Json kids = Json::array();
      Json& ch = in["children"];
      // Children share their parent's scope, since only a prefab instance opens a new one: a child
      // "door" of "wall" at the top level is "door", not "wall/door".
      for (std::size_t i = 0; i < ch.size(); ++i)
        kids.push_back(Expand(ch[i], scope, path + "/children/" + std::to_string(i), prefabDepth));
      o["children"] = std::move(kids);
    }
    return o;
  }

  const TypeRegistry& types_;
  std::string root_;
  // Prefab roots as parsed, not expanded and not merged.
  std::unordered_map<std::string, Json> prefabs_;
  std::unordered_map<std::string, std::size_t> prefabValues_;
  // Values of the scene file plus those of each prefab copy made so far.
  std::size_t weight_ = 0;
  std::set<std::string> stack_;
  std::size_t count_ = 0;
  // Shared by the whole scene, so a number is not handed out twice.
  int anon_ = 0;
  std::vector<scenecache::Input>* inputs_;
};

/// Resolves ids while a scene is built.
class BuildContext final : public LoadContext {
 public:
  // Keeps the work until Build has read the settings of all components, then runs it in the order
  // it was added.
  void Defer(std::function<void()> resolve) override { deferred.push_back(std::move(resolve)); }
  // Searches from the innermost scope outwards, and the nearest match wins. From scope
  // "house/lamp", the id "bulb" is tried as "house/lamp/bulb", then "house/bulb", then "bulb". An
  // id that is not found is an error and does not give a null.
  SceneObject* FindById(const std::string& id, const std::string& scope, const std::string& path) override {
    std::string s = scope;
    while (true) {
      auto it = ids.find(s.empty() ? id : s + "/" + id);
      if (it != ids.end()) return it->second;
      if (s.empty()) break;
      auto slash = s.rfind('/');
      s = slash == std::string::npos ? std::string() : s.substr(0, slash);
    }
    Fail(path, "no object with id '" + id + "'");
  }
  std::string Scope() const override { return scope; }
  bool checkingAssets() const override { return checkAssets; }
  // Does nothing unless asset checking is on. path is the place in the scene that names the asset,
  // so the message points there.
  void RequireAsset(std::string_view assetPath, FileKind kind, const std::string& path) override {
    if (!checkAssets) return;
    FileRead r = CheckFile(root + "/" + std::string(assetPath), kind, root, assetPath);
    if (r.missing()) Fail(path, FileKindName(kind) + std::string(" '") + std::string(assetPath) + "': no such file");
    if (!r) Fail(path, FileKindName(kind) + std::string(" ") + r.Message());
  }

  bool checkAssets = false;
  std::string root;
  // Keyed by the full id with its scopes; Build fills it as it creates objects.
  std::unordered_map<std::string, SceneObject*> ids;
  std::vector<std::function<void()>> deferred;
  // Scope of the object whose values are being read. Build keeps changing it, so deferred work
  // that needs a scope has to take it at the time of reading.
  std::string scope;
};

// One line naming the file, the JSON path and the problem; bytes a terminal would act on
// (a NUL in a key or a value) are shown escaped.
std::string Message(const std::string& file, const SceneDataError& e) {
  return Printable(file + ": " + (e.path().empty() ? "" : e.path() + ": ") + e.problem(), 2000);
}

// Takes a name or a whole number. A name must already be known, which is why Build registers the
// scene's layer names before it creates objects.
int ReadLayer(const Json& v, const std::string& path) {
  if (v.is_string()) {
    int l = Layers::NameToLayer(v.get<std::string>());
    if (l < 0) Fail(path, "unknown layer '" + v.get<std::string>() + "'");
    return l;
  }
  double d = detail::ReadNumber(v, path, 0, Layers::kCount - 1);
  if (d != std::floor(d)) Fail(path, "a layer is a whole number from 0 to 31 or a layer name");
  return static_cast<int>(d);
}

}  // namespace

// Items of a list are reported under the list's key: {"sound": ["a", "b"]} gives ("sound", "a")
// and ("sound", "b"). Repeats are reported each time, unlike in ListStrings.
void ForEachString(const Json& value, const std::function<void(const std::string&, const std::string&)>& fn,
                   const std::string& key) {
  if (value.is_string()) {
    fn(key, value.get_ref<const std::string&>());
  } else if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) ForEachString(it.value(), fn, it.key());
  } else if (value.is_array()) {
    for (const Json& v : value) ForEachString(v, fn, key);
  }
}

const std::vector<SceneStrings::Item>& SceneStrings::items() const {
  // Gives the reference something lasting to point to when no list is held.
  static const std::vector<Item> none;
  return items_ ? *items_ : none;
}

void ForEachString(const SceneStrings& names, const SceneStringFn& fn) {
  for (const auto& [key, value] : names.items()) fn(key, value);
}

// A listed document reports each distinct pair once, while walking the tree reports repeats, so fn
// must not depend on how often it is called.
void ForEachString(const SceneDocument& doc, const SceneStringFn& fn) {
  if (doc.strings.listed()) return ForEachString(doc.strings, fn);
  ForEachString(doc.root, fn);
}

SceneStrings ListStrings(const Json& value) { return SceneStrings(scenecache::NamesOf(value)); }

SceneLoader::SceneLoader(const TypeRegistry& types, std::string assetRoot)
    : types_(types), assetRoot_(std::move(assetRoot)) {}

// named is called at most once: before the tree is decoded when the cached head is good and the
// prefabs match, otherwise after a successful parse. It may therefore have run even when the
// result is empty, namely when the cached tree proves damaged and the file then fails to parse.
std::optional<SceneDocument> SceneLoader::Parse(const std::string& assetPath, std::string* error,
                                                const SceneNamesFn& named) const {
  std::string problem = CheckAssetPath(assetPath);
  if (!problem.empty()) {
    if (error) *error = assetPath + ": " + problem;
    return std::nullopt;
  }
  std::string text;
  try {
    text = ReadLimited(assetRoot_, assetPath, FileKind::Scene);
  } catch (const SceneDataError& e) {
    if (error) *error = Printable(assetPath + ": " + e.problem(), 2000);
    return std::nullopt;
  }
  // The expanded tree of this very file, made by this loader's format against these types, is
  // used while every prefab it read is unchanged.
  const std::uint64_t key = CacheKey(assetPath, text);
  std::string payload;
  bool namesOffered = false;
  if (baked::Read("scene", key, payload)) {
    SceneDocument doc{assetPath, {}};
    std::vector<scenecache::Input> inputs;
    std::vector<scenecache::Name> names;
    std::size_t treeAt = 0;
    std::string why;
    bool sound = scenecache::DecodeHead(payload, inputs, names, treeAt, &why);
    // A prefab that cannot be read counts as changed. A change leaves sound true: the entry is
    // stale and not damaged, so it is passed over without a warning and written again below under
    // the same key.
    if (sound && std::all_of(inputs.begin(), inputs.end(), [&](const scenecache::Input& in) {
          FileRead r = ReadFile(assetRoot_ + "/" + in.path, FileKind::Prefab, assetRoot_, in.path);
          return r && baked::Checksum(r.bytes) == in.checksum;
        })) {
      // What the scene names goes out to the asset readers while the tree is read.
      doc.strings = SceneStrings(std::move(names));
      if (named) named(doc.strings);
      namesOffered = true;
      sound = scenecache::DecodeTree(payload, treeAt, doc.root, &why);
      if (sound) return doc;
    }
    if (!sound) {
      const std::string entry = baked::PathOf("scene", key);
      log::Warning("cached scene " + entry + " is damaged (" + why + "); reading " + assetPath + " instead");
      // With an error code a failed removal does not throw, and loading goes on from the scene
      // file.
      std::error_code ec;
      std::filesystem::remove(entry, ec);
    }
  }
  // A fresh list, so prefabs recorded in a rejected entry do not mix with those this expansion
  // reads.
  std::vector<scenecache::Input> inputs;
  auto doc = ParseText(text, assetPath, error, &inputs);
  if (doc) {
    // Only a good parse is stored; a scene with an error is parsed again, and reported again, on
    // the next load.
    baked::Write("scene", key, scenecache::Encode(doc->root, inputs));
    if (named && !namesOffered) named(doc->strings);
  }
  return doc;
}

// Field names are enough for the key, because the expansion checks names only and leaves the
// values as JSON for Build. A type Lamp that can be created, with the fields on and range, adds
// "|Lamp+ on range".
std::uint64_t SceneLoader::CacheKey(const std::string& assetPath, std::string_view text) const {
  // What the expansion checks against: each type's name, whether it can be made, its settings.
  std::string made = "scene " + std::to_string(scenecache::kFormat) + " " + assetPath + " " +
                     std::to_string(text.size()) + " " + std::to_string(baked::Checksum(text));
  for (const std::string& name : types_.Names()) {
    const TypeInfo* info = types_.Find(name);
    made += "|" + name + (info->create ? "+" : "-");
    for (const FieldInfo& f : info->fields) made += " " + f.key;
  }
  return baked::Hash(made);
}

std::optional<SceneDocument> SceneLoader::ParseText(std::string_view text, const std::string& file,
                                                    std::string* error) const {
  return ParseText(text, file, error, nullptr);
}

// inputs collects the prefabs read and may be null. On failure it can hold those read up to that
// point.
std::optional<SceneDocument> SceneLoader::ParseText(std::string_view text, const std::string& file, std::string* error,
                                                    std::vector<scenecache::Input>* inputs) const {
  try {
    JsonCounts counts;
    Json doc = ParseJsonLimited(text, kMaxDepth, kMaxFileBytes, &counts);
    Expander ex(types_, assetRoot_, counts.values, inputs);
    SceneDocument out{file, ex.ExpandScene(doc)};
    // Ids must be unique across the expanded tree.
    std::unordered_set<std::string> seen;
    // A lambda has no name to call itself by, so it gets itself as the last argument.
    auto check = [&](const Json& o, const std::string& path, auto&& self) -> void {
      if (o.contains("id")) {
        const std::string& id = o["id"].get_ref<const std::string&>();
        // Two instances with the same id in one scope are caught here, as are repeated ids within
        // a prefab. The path counts children in the expanded tree, where a prefab's own come
        // first, so its index can differ from the one in the scene file.
        if (!seen.insert(id).second) Fail(path + "/id", "duplicate id '" + id + "'");
      }
      if (o.contains("children"))
        for (std::size_t i = 0; i < o["children"].size(); ++i)
          self(o["children"][i], path + "/children/" + std::to_string(i), self);
    };
    const Json& objs = out.root["objects"];
    for (std::size_t i = 0; i < objs.size(); ++i) check(objs[i], "/objects/" + std::to_string(i), check);
    // Made from the finished tree, so a fresh parse offers the same names as the cached entry
    // written from it.
    out.strings = ListStrings(out.root);
    return out;
  } catch (const SceneDataError& e) {
    if (error) *error = Message(file, e);
    return std::nullopt;
  }
}

// Creates the objects first and reads component settings in a second pass. Nothing is undone on
// failure: layer names and objects made before the error stay.
bool SceneLoader::Build(const SceneDocument& doc, Scene& scene, std::string* error) const {
  try {
    const Json& root = doc.root;
    const Json& settings = root["settings"];
    // Layer names first: objects may name them.
    if (settings.contains("layers")) {
      const Json& layers = settings["layers"];
      if (!layers.is_object()) Fail("/settings/layers", "expected an object of index: name");
      for (auto it = layers.begin(); it != layers.end(); ++it) {
        std::string p = "/settings/layers/" + it.key();
        char* end = nullptr;
        long idx = std::strtol(it.key().c_str(), &end, 10);
        // An empty key needs its own test, since strtol would read it as 0 with nothing left over.
        // A key such as "3x" is caught because end stops at the x.
        if (it.key().empty() || *end || idx < 0 || idx >= Layers::kCount) Fail(p, "a layer index is 0 to 31");
        if (!it.value().is_string() || it.value().get<std::string>().empty()) Fail(p, "a layer name is a string");
        if (!Layers::SetName(static_cast<int>(idx), it.value().get<std::string>()))
          Fail(p, "layer " + it.key() + " already has another name, or the name is taken");
      }
    }
    scene.settings_ = settings;

    BuildContext ctx;
    ctx.checkAssets = checkAssets_;
    ctx.root = assetRoot_;
    // Components waiting for their settings, with their paths and scopes in two lists of equal
    // length matched by index. The pointers hold because each component is owned by its object
    // through a unique_ptr and doc is not changed here.
    std::vector<std::pair<Component*, const Json*>> pending;
    std::vector<std::string> pendingPaths, pendingScopes;
    // Creates an object before its children, which need it as their parent, and passes itself
    // along as self to recurse.
    auto make = [&](const Json& o, SceneObject* parent, const std::string& path, auto&& self) -> void {
      SceneObject* obj = scene.CreateObject(o.value("name", std::string("Object")), parent);
      if (o.contains("id")) {
        obj->fileId_ = o["id"].get<std::string>();
        ctx.ids[obj->fileId_] = obj;
      }
      if (o.contains("tag")) obj->tag = o["tag"].get<std::string>();
      if (o.contains("layer")) obj->layer_ = ReadLayer(o["layer"], path + "/layer");
      if (o.contains("active")) obj->activeSelf_ = o["active"].get<bool>();
      // Set before any value is read. The recursion into children changes it, so the components,
      // which save it, are handled before them.
      ctx.scope = o.value("$scope", std::string());
      if (o.contains("position")) Codec<Vec3>::Read(o["position"], obj->localPosition_, ctx, path + "/position");
      if (o.contains("rotation")) Codec<Quat>::Read(o["rotation"], obj->localRotation_, ctx, path + "/rotation");
      if (o.contains("scale")) Codec<Vec3>::Read(o["scale"], obj->localScale_, ctx, path + "/scale");
      if (o.contains("components")) {
        const Json& list = o["components"];
        for (std::size_t i = 0; i < list.size(); ++i) {
          // The type is known to exist and to have a create: CheckComponents made sure of it, and
          // for a cached tree the registered types are part of the key.
          const TypeInfo* info = types_.Find(list[i]["type"].get<std::string>());
          std::unique_ptr<Component> c = info->create();
          c->type_ = info;
          c->object_ = obj;
          if (list[i].contains("enabled")) c->enabled_ = list[i]["enabled"].get<bool>();
          // The raw pointer is taken before the component moves into its object's list; moving a
          // unique_ptr leaves the component where it is.
          pending.emplace_back(c.get(), &list[i]);
          pendingPaths.push_back(path + "/components/" + std::to_string(i));
          pendingScopes.push_back(ctx.scope);
          obj->components_.push_back(std::move(c));
          ++SceneObject::componentsAdded_;
        }
      }
      if (o.contains("children")) {
        const Json& ch = o["children"];
        for (std::size_t i = 0; i < ch.size(); ++i) self(ch[i], obj, path + "/children/" + std::to_string(i), self);
      }
    };
    const Json& objs = root["objects"];
    for (std::size_t i = 0; i < objs.size(); ++i) make(objs[i], nullptr, "/objects/" + std::to_string(i), make);

    // Settings after every object exists, so a component's settings may name any id.
    for (std::size_t i = 0; i < pending.size(); ++i) {
      auto [c, json] = pending[i];
      // Back to the scope of the object that owns this component, as the context still holds the
      // one used last.
      ctx.scope = pendingScopes[i];
      for (auto it = json->begin(); it != json->end(); ++it) {
        if (it.key() == "type" || it.key() == "enabled") continue;
        // Found for each remaining key, because CheckComponents refused unknown settings. Members
        // come in key order, not file order, and a field the file leaves out keeps what create
        // gave it.
        const FieldInfo* f = c->type_->FindField(it.key());
        f->read(c->type_->self(c), it.value(), ctx, pendingPaths[i] + "/" + it.key());
      }
      // Runs once this component's settings are read, but before deferred work, so a reference put
      // off with Defer is not yet resolved here.
      detail::RunChecks(*c->type_, c->type_->self(c), ctx, pendingPaths[i]);
    }
    // Still inside the try, so an id that cannot be resolved fails the build with a message like
    // any other error.
    for (auto& resolve : ctx.deferred) resolve();
    // Last, so the systems are configured when objects, settings and references are in place.
    for (SceneSystem* s : scene.systems()) s->Configure(settings, "/settings");
    return true;
  } catch (const SceneDataError& e) {
    if (error) *error = Message(doc.file, e);
    return false;
  }
}

}  // namespace fd
