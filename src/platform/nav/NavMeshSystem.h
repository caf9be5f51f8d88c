#pragma once
// NavMeshSystem: the navigation mesh of one scene, built with Recast from the static geometry
// under NavMeshSource objects when the scene is built, and cached on disk keyed by a hash of
// that geometry and the settings. Obstacles carve it through a tile cache; agents move over it
// once per frame, after sequences.
//
// Scene data, all optional:
//   "settings": { "nav": { "agentRadius": 0.3, "agentHeight": 1.8, "agentClimb": 0.35,
//                          "agentSlope": 45, "cellSize": 0.1, "cellHeight": 0.05,
//                          "tileSize": 32 } }
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace fd {

class NavAgent;
class NavObstacle;

struct NavSettings {
  float agentRadius = 0.3f;
  float agentHeight = 1.8f;
  float agentClimb = 0.35f;
  float agentSlope = 45.0f;  ///< degrees
  float cellSize = 0.1f;
  float cellHeight = 0.05f;
  int tileSize = 32;  ///< cells per tile side
};

enum class NavPathStatus { Invalid, Partial, Complete };

struct NavPath {
  std::vector<Vec3> corners;
  NavPathStatus status = NavPathStatus::Invalid;
  float Length() const;
};

/// What the renderer draws when asked: mesh triangles (three points each) and agents' paths.
struct NavDebugData {
  std::vector<Vec3> triangles;
  std::vector<std::vector<Vec3>> agentPaths;
};

class NavMeshSystem : public SceneSystem {
 public:
  explicit NavMeshSystem(Scene& scene);
  ~NavMeshSystem() override;

  /// Reads "nav" from the scene settings and checks every agent's and obstacle's settings.
  void Configure(const nlohmann::json& settings, const std::string& jsonPath) override;
  /// Builds the mesh (or reads it from the cache).
  void OnSceneBuilt() override;
  /// Moves the agents.
  void Animate(float dt) override;

  const NavSettings& settings() const;
  void SetSettings(const NavSettings& s);
  /// Builds the mesh from the flagged geometry now, or reads it from the cache; false when
  /// there is no walkable geometry.
  bool Build();
  bool built() const;
  /// The last Build read the mesh from the cache.
  bool loadedFromCache() const;
  /// The cache file of the last Build.
  const std::string& cachePath() const;

  /// Applies carving changes; every query does this first.
  void UpdateObstacles();
  /// Path between the mesh points nearest to from and to.
  bool CalculatePath(Vec3 from, Vec3 to, NavPath& path);
  /// The mesh point nearest to p within maxDistance (horizontally and vertically).
  bool SamplePosition(Vec3 p, float maxDistance, Vec3& onMesh);
  NavDebugData DebugData() const;
  int tileCount() const;

  struct Impl;

 private:
  friend class NavAgent;
  friend class NavObstacle;
  void AddAgent(NavAgent& a);
  void RemoveAgent(NavAgent& a);
  bool AgentSetDestination(NavAgent& a, Vec3 target);
  void AgentResetPath(NavAgent& a);
  bool AgentWarp(NavAgent& a, Vec3 p);
  float AgentRemainingDistance(const NavAgent& a) const;
  bool AgentHasPath(const NavAgent& a) const;
  bool AgentPathPending(const NavAgent& a) const;
  bool AgentOnMesh(const NavAgent& a) const;
  Vec3 AgentVelocity(const NavAgent& a) const;
  void AddObstacle(NavObstacle& o);
  void RemoveObstacle(NavObstacle& o);
  bool ObstacleCarved(const NavObstacle& o) const;

  Scene& scene_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fd
