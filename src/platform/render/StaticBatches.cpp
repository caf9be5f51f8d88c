/*
 * Gathers renderers that stand in the same rooms and look alike into batches, and splits each
 * group by the lights that reach its members. Build stores the transform version, mesh and
 * material state of each member, and Refresh compares them with the present to drop those that
 * changed. A dropped renderer comes back only through another Build. Batch numbers index batches_
 * and are also kept in index_, which BatchOf and Seen read, so Refresh leaves emptied batches in
 * their place.
 */
#include "platform/render/StaticBatches.h"

#include <algorithm>
#include <bit>
#include <map>
#include <tuple>

#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Light.h"
#include "platform/render/RenderWorld.h"

namespace fd {
namespace {

// Clamping gives the point of the box nearest to the light, which is the light itself when it is
// inside. A box exactly at the range is not reached: range 2 with a gap of 2 tests 4 < 4.
bool Reaches(Vec3 p, float range, const Bounds& b) {
  Vec3 q{Clamp(p.x, b.min.x, b.max.x), Clamp(p.y, b.min.y, b.max.y), Clamp(p.z, b.min.z, b.max.z)};
  return (p - q).SqrLength() < range * range;
}

// The values are copied because the material may be edited in place later. Holding the shared
// pointer keeps the material alive, so its address can't be reused by another one while Refresh
// compares addresses.
StaticBatches::MaterialState Snapshot(std::shared_ptr<Material> m) {
  StaticBatches::MaterialState s;
  s.color = m->color;
  s.texture = m->mainTexture;
  s.floats = m->floats;
  s.keywords = m->keywords;
  s.enableInstancing = m->enableInstancing;
  s.material = std::move(m);
  return s;
}

}  // namespace

bool StaticBatches::MaterialState::Changed() const {
  const Material& m = *material;
  return !(m.color == color) || m.mainTexture != texture || !(m.floats == floats) || m.keywords != keywords ||
         m.enableInstancing != enableInstancing;
}

// Parents are checked as well, since a moving parent carries the renderer along. One component
// without a type, or with a type not marked still, anywhere up the chain is enough to say no.
bool StaticBatches::KeepsStill(const MeshRenderer& r) {
  for (const SceneObject* o = &r.gameObject(); o; o = o->parent())
    for (const auto& c : o->components())
      if (!c->type() || !c->type()->still) return false;
  return true;
}

// Members refer to materials_ by number and index_ refers to batches_ by number, so the three are
// emptied together.
void StaticBatches::Clear() {
  batches_.clear();
  materials_.clear();
  index_.clear();
}

// With resting set, renderers are taken whether or not their components promise stillness, and
// Refresh sorts out those that move. With looks set, the material's float values no longer
// separate groups.
void StaticBatches::Build(RenderWorld& world, int maxPoints, int maxSpots,
                          const std::function<std::string(const std::string&)>& textureGroup, bool resting,
                          bool looks) {
  Clear();
  // The lights as they stand now, one bit each (lights past 64 are left out of the split; the
  // renderer checks each frame's light lists anyway).
  std::vector<const Light*> lights;
  std::uint64_t spotBits = 0;
  for (const Light* l : world.lights()) {
    if (lights.size() == 64) break;
    if (!l->isActiveAndEnabled() || l->intensity <= 0 || l->range <= 0 || l->type == LightType::Directional) continue;
    // The bit is the light's coming position in the list, so it has to be taken before push_back.
    if (l->type == LightType::Spot) spotBits |= std::uint64_t{1} << lights.size();
    lights.push_back(l);
  }
  // With spotBits 100, the set 111 holds two point lights and one spot, so it fits limits of 2 and
  // 1.
  auto fits = [&](std::uint64_t set) {
    return std::popcount(set & ~spotBits) <= maxPoints && std::popcount(set & spotBits) <= maxSpots;
  };

  // Same rooms, same look: one group. Textures go by name or by group; colours go per vertex.
  using Look = std::tuple<std::string, bool, float, float, float, float, float>;
  struct Candidate {
    std::uint64_t rooms;
    Look look;
    bool instanced;
    std::uint64_t lights;
    Member member;
  };
  std::vector<Candidate> candidates;
  std::unordered_map<const Material*, std::size_t> materialIndex;
  for (MeshRenderer* r : world.renderers()) {
    if (!r->isActiveAndEnabled() || r->IsBeingDestroyed()) continue;
    std::shared_ptr<const MeshData> mesh = r->meshShared();
    if (!mesh || mesh->indices.empty() || (!resting && !KeepsStill(*r))) continue;
    std::shared_ptr<Material> m = r->sharedMaterial();
    if (m->color.a < 0.999f) continue;
    // The size before push_back is the slot of the new snapshot, so renderers sharing a material
    // share one entry.
    auto [at, fresh] = materialIndex.emplace(m.get(), materials_.size());
    if (fresh) materials_.push_back(Snapshot(m));
    const Bounds box = r->bounds();
    std::uint64_t reach = 0;
    for (std::size_t i = 0; i < lights.size(); ++i)
      if (Reaches(lights[i]->gameObject().position(), lights[i]->range, box)) reach |= std::uint64_t{1} << i;
    // With highlights off the shader reads neither their tightness nor their strength.
    const bool specularOff = m->IsKeywordEnabled(material_keys::kSpecularOff);
    // Missing floats take the defaults given here, so a material without a glossiness value groups
    // with one that sets 0.3.
    Look look{m->mainTexture, specularOff, specularOff ? 0.0f : m->GetFloat(material_keys::kGlossiness, 0.3f),
              specularOff ? 0.0f : m->GetFloat(material_keys::kSpecular, 0.25f), m->GetFloat(material_keys::kEmission, 0.0f),
              m->GetFloat(material_keys::kUvScale, 0.0f), m->GetFloat(material_keys::kTiling, 1.0f)};
    candidates.push_back({world.rooms().RoomsOf(box), std::move(look), m->enableInstancing, reach,
                          Member{r, Handle<MeshRenderer>(r), std::move(mesh), r->gameObject().transformVersion(),
                                 at->second, box}});
  }
  // A mesh whose instanced copies stand in several rooms already draws in one call wherever
  // it is seen (walls, floors); batching it per room would only split that call.
  std::map<std::pair<Look, const MeshData*>, std::uint64_t> roomsOfMesh;
  std::map<std::pair<Look, const MeshData*>, int> spread;
  for (const Candidate& c : candidates) {
    if (!c.instanced) continue;
    auto key = std::make_pair(c.look, c.member.mesh.get());
    auto [it, fresh] = roomsOfMesh.emplace(key, c.rooms);
    // Comparing with the first room set seen is enough to notice any difference: a mesh in rooms
    // 01 and again in rooms 11 is spread, while copies all in 01 are not.
    if (!fresh && it->second != c.rooms) spread[key] = 1;
  }
  std::map<std::pair<std::uint64_t, Look>, std::map<std::uint64_t, std::vector<Member>>> groups;  // then by lights
  std::map<std::string, std::string> groupOf;
  for (Candidate& c : candidates) {
    // The lookup needs the full look, as spread was filled with it; the look is simplified only
    // afterwards.
    if (c.instanced && spread.count({c.look, c.member.mesh.get()})) continue;
    Look look = c.look;
    if (textureGroup) {
      std::string& name = std::get<0>(look);
      auto [at, fresh] = groupOf.emplace(name, std::string());
      // The callback runs once for each distinct texture name, and its answer is reused.
      if (fresh) at->second = textureGroup(name);
      name = at->second;
    }
    // Looks that go per vertex leave the texture and whether highlights are on (a shader switch).
    if (looks) look = Look{std::get<0>(look), std::get<1>(look), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    groups[{c.rooms, std::move(look)}][c.lights].push_back(std::move(c.member));
  }

  for (auto& [key, byLights] : groups) {
    // Members reached by the same lights always share a list. Others join while all the
    // lights reaching any of them fit in one list, so none is cut from a member's own.
    struct Cluster {
      std::uint64_t lights;
      std::vector<Member> members;
    };
    std::vector<Cluster> clusters;
    std::vector<std::pair<std::uint64_t, std::vector<Member>>> sets(byLights.begin(), byLights.end());
    // Large sets come first so that they shape the lists and small ones fill in. The stable sort
    // keeps ties in the map's order, so equal input gives the same batches.
    std::stable_sort(sets.begin(), sets.end(), [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
    // With room for two point lights, sets 011, 110 and 010 in that order give two lists: 110
    // would make three lights with 011 and starts its own, while 010 joins the first. A set that
    // is too big by itself gets a list that nothing else can join.
    for (auto& [reach, members] : sets) {
      Cluster* into = nullptr;
      if (fits(reach))
        for (Cluster& c : clusters)
          if (fits(c.lights | reach)) {
            into = &c;
            break;
          }
      if (!into) into = &clusters.emplace_back(Cluster{reach, {}});
      into->lights |= reach;
      into->members.insert(into->members.end(), members.begin(), members.end());
    }
    for (Cluster& c : clusters) {
      // A single renderer gains nothing from a batch; it stays out of index_, so BatchOf returns
      // -1 for it.
      if (c.members.size() < 2) continue;
      Batch b;
      b.rooms = key.first;
      b.bounds = c.members.front().bounds;
      for (const Member& m : c.members) {
        b.bounds.Grow(m.bounds);
        index_[m.renderer] = static_cast<int>(batches_.size());
      }
      b.members = std::move(c.members);
      batches_.push_back(std::move(b));
    }
  }
}

// Returns the numbers of the batches that lost members, in rising order and each once, so the
// caller knows which ones no longer match their stored contents.
std::vector<std::size_t> StaticBatches::Refresh() {
  std::vector<std::size_t> changed;
  std::vector<char> edited(materials_.size());
  // Each material is compared once here rather than once for every member that uses it.
  for (std::size_t i = 0; i < materials_.size(); ++i) edited[i] = materials_[i].Changed() ? 1 : 0;
  for (std::size_t i = 0; i < batches_.size(); ++i) {
    Batch& b = batches_[i];
    auto stale = [&](const Member& m) {
      MeshRenderer* r = m.handle.Get();
      // The handle test must come first: for a destroyed renderer it ends the chain before
      // anything is read through the pointer.
      return r != m.renderer || !r->isActiveAndEnabled() || r->gameObject().transformVersion() != m.transformVersion ||
             r->mesh() != m.mesh.get() || edited[m.material] || &r->drawnMaterial() != materials_[m.material].material.get();
    };
    auto gone = std::stable_partition(b.members.begin(), b.members.end(), [&](const Member& m) { return !stale(m); });
    if (gone == b.members.end()) continue;
    // The index entries go before the members are erased, because the members hold the keys.
    for (auto it = gone; it != b.members.end(); ++it) index_.erase(it->renderer);
    b.members.erase(gone, b.members.end());
    if (!b.members.empty()) {
      // A box can grow but not shrink, so it is built anew from the members that are left. An
      // emptied batch keeps its last bounds.
      b.bounds = b.members.front().bounds;
      for (const Member& m : b.members) b.bounds.Grow(m.bounds);
    }
    changed.push_back(i);
  }
  return changed;
}

// One visible member marks the whole batch; renderers outside the batches are passed over.
std::vector<char> StaticBatches::Seen(const std::vector<MeshRenderer*>& visible) const {
  std::vector<char> seen(batches_.size());
  for (const MeshRenderer* r : visible)
    if (int b = BatchOf(r); b >= 0) seen[static_cast<std::size_t>(b)] = 1;
  return seen;
}

int StaticBatches::BatchOf(const MeshRenderer* r) const {
  auto it = index_.find(r);
  return it == index_.end() ? -1 : it->second;
}

}  // namespace fd

