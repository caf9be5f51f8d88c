#pragma once
// Recast/Detour-side state of a NavMeshSystem. Only the nav folder's own sources include this.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include "platform/nav/NavMeshSystem.h"

namespace fd {

constexpr int kNavMaxLayersPerTile = 4;
constexpr unsigned short kNavWalkFlag = 1;

/// Triangles in world space, ready for Recast.
struct NavGeometry {
  std::vector<float> verts;
  std::vector<int> tris;
  float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
};

/// Everything derived from the geometry's bounds and the settings.
struct NavParams {
  rcConfig cfg{};
  dtTileCacheParams tc{};
  dtNavMeshParams nm{};
  int tw = 0, th = 0;
};

/// Tile layers are small and rebuilt often; they are kept as they are, uncompressed.
struct NavRawCompressor : dtTileCacheCompressor {
  int maxCompressedSize(const int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                    const int maxCompressedSize, int* compressedSize) override {
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
  }
  dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                      const int maxBufferSize, int* bufferSize) override {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
  }
};

/// Scratch memory for tile rebuilds: one block reused, with overflow freed at each reset.
struct NavLinearAlloc : dtTileCacheAlloc {
  std::vector<unsigned char> block = std::vector<unsigned char>(1u << 20);
  std::size_t top = 0;
  std::vector<void*> overflow;
  ~NavLinearAlloc() override { reset(); }
  void reset() override {
    top = 0;
    for (void* p : overflow) dtFree(p);
    overflow.clear();
  }
  void* alloc(const size_t size) override {
    std::size_t n = (size + 15) & ~std::size_t{15};
    if (top + n <= block.size()) {
      void* p = block.data() + top;
      top += n;
      return p;
    }
    void* p = dtAlloc(n, DT_ALLOC_TEMP);
    overflow.push_back(p);
    return p;
  }
  void free(void*) override {}
};

struct NavMeshProcess : dtTileCacheMeshProcess {
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
    for (int i = 0; i < params->polyCount; ++i)
      polyFlags[i] = polyAreas[i] == DT_TILECACHE_WALKABLE_AREA ? kNavWalkFlag : 0;
    params->offMeshConCount = 0;
  }
};

struct NavAgentState {
  NavAgent* agent = nullptr;
  int idx = -1;  // crowd slot, -1 while off the mesh
  std::uint64_t seenVersion = 0;
  bool requested = false;  // the destination is handed to the crowd
  bool arrived = false;
  std::uint32_t arrivedMeshVersion = 0;  // carving since then may open a way on
  Vec3 requestedTarget;
  Vec3 progressPos;
  double progressTime = 0;
  float speed = -1, acceleration = -1, radius = -1, height = -1;
  // The last destination asked for and where it lands on the mesh: a follower asks for the
  // same point every frame, and finding it on the mesh is the dearer half of the request.
  bool snapped = false;
  Vec3 snapAsked, snapOn;
  std::uint32_t snapMeshVersion = 0;
};

struct NavObstacleState {
  NavObstacle* obstacle = nullptr;
  dtObstacleRef ref = 0;
  Vec3 carvedCentre;
  Quat carvedRotation;
  Vec3 lastCentre;
  Quat lastRotation;
  double lastMoveTime = -1e9;
};

struct NavMeshSystem::Impl {
  ~Impl() { Reset(); }
  void Reset();
  dtPolyRef Nearest(Vec3 p, Vec3 halfExtents, Vec3& onMesh) const;
  dtPolyRef NearestGrowing(Vec3 p, Vec3& onMesh) const;

  NavSettings settings;
  NavRawCompressor comp;
  NavLinearAlloc alloc;
  NavMeshProcess proc;
  dtTileCache* tileCache = nullptr;
  dtNavMesh* navMesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  bool built = false;
  bool fromCache = false;
  std::string cachePath;
  int tiles = 0;
  std::uint32_t meshVersion = 0;  // bumped whenever carving changes the mesh
  bool obstacleRemoved = false;     // a carving obstacle went away since the last update
  std::vector<std::unique_ptr<NavAgentState>> agents;
  std::vector<std::unique_ptr<NavObstacleState>> obstacles;
};

// Building (NavBuild.cpp).
NavGeometry GatherNavGeometry(Scene& scene);
NavParams MakeNavParams(const NavGeometry& g, const NavSettings& s);
std::uint64_t NavGeometryKey(const NavGeometry& g, const NavSettings& s);
/// Rasterises every tile into compressed tile-cache layers (each allocated with dtAlloc).
bool BuildNavLayers(const NavGeometry& g, const NavParams& p, dtTileCacheCompressor& comp,
                    std::vector<std::vector<unsigned char>>& layers);
bool ReadNavCache(const std::string& path, std::uint64_t key, const NavParams& p,
                  std::vector<std::vector<unsigned char>>& layers);
void WriteNavCache(const std::string& path, std::uint64_t key, const NavParams& p,
                   const std::vector<std::vector<unsigned char>>& layers);

}  // namespace fd
