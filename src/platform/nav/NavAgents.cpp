// Agents: placement on the mesh, destinations, the per-frame crowd update and recovery.
#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavInternal.h"

namespace fd {

namespace {

constexpr float kRerequestDistance = 0.2f;
constexpr float kArriveEpsilon = 0.05f;
constexpr double kStuckSeconds = 1.0;
constexpr float kStepOn = 0.1f;

Vec3 V(const float* p) { return {p[0], p[1], p[2]}; }

// The ranges scale with the agent: a radius of 0.3 gives a neighbour query range of 3.6 and a path
// optimization range of 9.
dtCrowdAgentParams ParamsOf(const NavAgent& a) {
  dtCrowdAgentParams p{};
  p.radius = a.radius;
  p.height = a.height;
  p.maxAcceleration = a.acceleration;
  p.maxSpeed = a.speed;
  p.collisionQueryRange = a.radius * 12.0f;
  p.pathOptimizationRange = a.radius * 30.0f;
  p.separationWeight = 2.0f;
  // No velocity-obstacle avoidance: it keeps a radius off the mesh edge as well, so an agent
  // could never reach a destination at the edge; the mesh is already eroded by the radius.
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  return p;
}

// Linear search; null means the agent is not registered here, which callers must handle.
NavAgentState* StateOf(NavMeshSystem::Impl& m, const NavAgent& a) {
  for (auto& st : m.agents)
    if (st->agent == &a) return st.get();
  return nullptr;
}

void WriteObject(NavAgentState& st, Vec3 feet) {
  SceneObject& o = st.agent->gameObject();
  o.SetPosition(feet + Vec3{0, st.agent->baseOffset, 0});
  // Remembering the version after our own write lets Animate tell it from a move made by other
  // code. Any transform change by this system has to come before this line, or the agent is placed
  // anew next frame.
  st.seenVersion = o.transformVersion();
}

// (Re)places the agent at the mesh point nearest to at.
bool Place(NavMeshSystem::Impl& m, NavAgentState& st, Vec3 at) {
  if (!m.crowd) return false;
  Vec3 on;
  if (!m.NearestGrowing(at, on)) return false;
  // The old crowd agent goes only once a mesh point is found, so a failed search leaves the
  // current placement intact.
  if (st.idx >= 0) m.crowd->removeAgent(st.idx);
  const dtCrowdAgentParams params = ParamsOf(*st.agent);
  const float p[3] = {on.x, on.y, on.z};
  st.idx = m.crowd->addAgent(p, &params);
  // The new crowd agent has no move target yet. The destination itself is kept on the NavAgent,
  // and Animate requests it again.
  st.requested = false;
  st.arrived = false;  // somewhere else now: a destination reached before is not reached here
  // A full crowd yields -1. The agent then counts as unplaced, and Animate tries again on the next
  // frame.
  if (st.idx < 0) return false;
  st.speed = st.agent->speed;
  st.acceleration = st.agent->acceleration;
  st.radius = st.agent->radius;
  st.height = st.agent->height;
  st.progressPos = on;
  st.progressTime = GameClock().timeAsDouble();
  WriteObject(st, on);
  return true;
}

// Needs a placed agent (idx of 0 or more) and an existing crowd. On failure st is left unchanged,
// so an agent without a request is tried again by the next Animate.
bool Request(NavMeshSystem::Impl& m, NavAgentState& st) {
  Vec3 on;
  dtPolyRef ref = m.NearestGrowing(st.agent->destination(), on);
  if (!ref || !m.crowd->requestMoveTarget(st.idx, ref, &on.x)) return false;
  st.requested = true;
  st.arrived = false;
  st.requestedTarget = on;
  st.progressPos = V(m.crowd->getAgent(st.idx)->npos);
  st.progressTime = GameClock().timeAsDouble();
  return true;
}

// Where a stuck agent is put: the mesh point nearest to a short step towards its next corner,
// else where it stands. Detour can pin an agent at a corner where a carved hole meets a tile
// border: a hair short of the border, each step along it lands outside both polygons and is
// pulled back onto the hole's edge, closing the hair ever more slowly. The step is far shorter
// than a wall or a hole is wide with its margins, so it never crosses one.
Vec3 StepOn(const NavMeshSystem::Impl& m, const dtCrowdAgent& ag) {
  const Vec3 pos = V(ag.npos);
  for (int c = 0; c < ag.ncorners; ++c) {
    Vec3 way = V(&ag.cornerVerts[c * 3]) - pos;
    way.y = 0;
    const float len = way.Length();
    if (len < 0.01f) continue;
    Vec3 on;
    const Vec3 ahead = pos + way * (std::min(len, kStepOn) / len);
    if (m.Nearest(ahead, {kStepOn, m.settings.agentHeight, kStepOn}, on)) return on;
    break;
  }
  return pos;
}

// Path length still to walk along the agent's corridor.
float Remaining(NavMeshSystem::Impl& m, NavAgentState& st, bool* partial = nullptr) {
  if (st.idx < 0 || !st.requested) return 0;
  dtCrowdAgent* ag = m.crowd->getEditableAgent(st.idx);
  Vec3 pos = V(ag->npos);
  // Until the path is planned the corridor does not lead to the target, so the straight-line
  // distance stands in.
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return Distance(pos, st.requestedTarget);
  dtPathCorridor& corridor = ag->corridor;
  // When the target cannot be reached, the corridor ends at another point; more than 0.1 away from
  // the request counts as partial.
  if (partial) *partial = Distance(V(corridor.getTarget()), st.requestedTarget) > 0.1f;
  float verts[32 * 3];
  unsigned char flags[32];
  dtPolyRef polys[32];
  int n = corridor.findCorners(verts, flags, polys, 32, m.query, &m.filter);
  float len = 0;
  Vec3 at = pos;
  for (int i = 0; i < n; ++i) {
    len += Distance(at, V(&verts[i * 3]));
    at = V(&verts[i * 3]);
  }
  // The corner list may stop short of the target, for instance when all 32 entries are used. The
  // rest is then added as a straight line: corners 3 and 2 units apart plus a last stretch of 4
  // give 9.
  if (n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END)) len += Distance(at, V(corridor.getTarget()));
  return len;
}

}  // namespace

void NavMeshSystem::AddAgent(NavAgent& a) {
  // The crowd agent is not created here: idx is still unset, and Animate places the object on its
  // next run.
  if (a.system_ == this) return;
  a.system_ = this;
  auto st = std::make_unique<NavAgentState>();
  st->agent = &a;
  impl_->agents.push_back(std::move(st));
}

void NavMeshSystem::RemoveAgent(NavAgent& a) {
  if (a.system_ != this) return;
  auto& list = impl_->agents;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->agent != &a) continue;
    if ((*it)->idx >= 0 && impl_->crowd) impl_->crowd->removeAgent((*it)->idx);
    list.erase(it);
    break;
  }
  a.system_ = nullptr;
}

bool NavMeshSystem::AgentSetDestination(NavAgent& a, Vec3 target) {
  if (!target.IsFinite()) {
    log::WarnOnce("nav:destination", "nav: non-finite destination ignored");
    return false;
  }
  UpdateObstacles();
  Impl& m = *impl_;
  NavAgentState* st = StateOf(m, a);
  if (!st) return false;
  Vec3 on;
  if (st->snapped && st->snapMeshVersion == m.meshVersion && st->snapAsked == target) {
    on = st->snapOn;
  } else {
    if (!m.NearestGrowing(target, on)) return false;
    st->snapped = true;
    st->snapAsked = target;
    st->snapOn = on;
    st->snapMeshVersion = m.meshVersion;
  }
  const bool same = a.hasDestination_ && Distance(on, a.destination_) < 0.01f;
  a.destination_ = on;
  a.hasDestination_ = true;
  if (same && st->arrived && st->arrivedMeshVersion == m.meshVersion) return true;
  if (same && st->requested) return true;
  if (st->idx >= 0 && !a.isStopped && (!st->requested || Distance(on, st->requestedTarget) > kRerequestDistance))
    Request(m, *st);
  else if (!st->requested)
    st->arrived = false;
  return true;
}

void NavMeshSystem::AgentResetPath(NavAgent& a) {
  // Cleared before the lookup, so the destination is forgotten even when the agent is not
  // registered.
  a.hasDestination_ = false;
  NavAgentState* st = StateOf(*impl_, a);
  if (!st) return;
  if (st->idx >= 0 && st->requested) impl_->crowd->resetMoveTarget(st->idx);
  st->requested = false;
  st->arrived = false;
}

bool NavMeshSystem::AgentWarp(NavAgent& a, Vec3 p) {
  if (!p.IsFinite()) {
    log::WarnOnce("nav:warp", "nav: warp to a non-finite point ignored");
    return false;
  }
  NavAgentState* st = StateOf(*impl_, a);
  // Warping keeps the destination, and the next Animate plans a path to it from the new place.
  if (!st || !Place(*impl_, *st, p)) return false;
  return true;
}

float NavMeshSystem::AgentRemainingDistance(const NavAgent& a) const {
  NavAgentState* st = StateOf(*impl_, a);
  return st ? Remaining(*impl_, *st) : 0.0f;
}

bool NavMeshSystem::AgentHasPath(const NavAgent& a) const {
  NavAgentState* st = StateOf(*impl_, a);
  // Stopping does not matter here: a stopped agent with an unreached destination still has a path.
  return st && a.hasDestination_ && !st->arrived;
}

bool NavMeshSystem::AgentPathPending(const NavAgent& a) const {
  NavAgentState* st = StateOf(*impl_, a);
  if (!st || st->idx < 0 || !st->requested) return false;
  unsigned char t = impl_->crowd->getAgent(st->idx)->targetState;
  return t == DT_CROWDAGENT_TARGET_REQUESTING || t == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         t == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshSystem::AgentOnMesh(const NavAgent& a) const {
  NavAgentState* st = StateOf(*impl_, a);
  return st && st->idx >= 0 && impl_->crowd->getAgent(st->idx)->state == DT_CROWDAGENT_STATE_WALKING;
}

Vec3 NavMeshSystem::AgentVelocity(const NavAgent& a) const {
  NavAgentState* st = StateOf(*impl_, a);
  if (!st || st->idx < 0) return {};
  return V(impl_->crowd->getAgent(st->idx)->vel);
}

void NavMeshSystem::Animate(float dt) {
  UpdateObstacles();
  Impl& m = *impl_;
  if (!m.crowd || !(dt > 0) || !std::isfinite(dt)) return;
  const double now = GameClock().timeAsDouble();
  for (auto& stp : m.agents) {
    NavAgentState& st = *stp;
    NavAgent& a = *st.agent;
    SceneObject& o = a.gameObject();
    // Not yet on the mesh, or moved by code since the last frame: (re)placed where it stands.
    if (st.idx < 0 || o.transformVersion() != st.seenVersion) {
      Vec3 feet = o.position() - Vec3{0, a.baseOffset, 0};
      if (!Place(m, st, feet)) continue;
    }
    const dtCrowdAgent* ag = m.crowd->getAgent(st.idx);
    // Off the mesh: the nearest polygon, then a fresh placement.
    if (ag->state == DT_CROWDAGENT_STATE_INVALID && !Place(m, st, V(ag->npos))) continue;
    if (a.speed != st.speed || a.acceleration != st.acceleration || a.radius != st.radius || a.height != st.height) {
      const dtCrowdAgentParams params = ParamsOf(a);
      m.crowd->updateAgentParameters(st.idx, &params);
      st.speed = a.speed;
      st.acceleration = a.acceleration;
      st.radius = a.radius;
      st.height = a.height;
    }
    const bool wantsToGo = a.hasDestination_ && !a.isStopped &&
                           (!st.arrived || st.arrivedMeshVersion != m.meshVersion);
    if (!wantsToGo && st.requested) {
      m.crowd->resetMoveTarget(st.idx);
      st.requested = false;
    } else if (wantsToGo && !st.requested) {
      Request(m, st);
    }
  }
  m.crowd->update(dt, nullptr);
  for (auto& stp : m.agents) {
    NavAgentState& st = *stp;
    if (st.idx < 0) continue;
    NavAgent& a = *st.agent;
    SceneObject& o = a.gameObject();
    const dtCrowdAgent* ag = m.crowd->getAgent(st.idx);
    const Vec3 pos = V(ag->npos);
    Vec3 v = V(ag->vel);
    v.y = 0;
    if (v.SqrLength() > 0.01f) o.SetRotation(RotateTowards(o.rotation(), Quat::LookRotation(v), a.angularSpeed * dt));
    WriteObject(st, pos);
    if (!st.requested) continue;
    bool partial = false;
    const float rem = Remaining(m, st, &partial);
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && rem <= std::max(a.stoppingDistance, kArriveEpsilon)) {
      m.crowd->resetMoveTarget(st.idx);
      st.requested = false;
      st.arrived = true;
      st.arrivedMeshVersion = partial ? m.meshVersion : ~0u;
      if (!partial) st.arrivedMeshVersion = m.meshVersion;
      continue;
    }
    // No headway for a second while it should be walking: a short step on towards its next
    // corner, on the mesh, and a fresh plan from there.
    if (now - st.progressTime >= kStuckSeconds) {
      if (Distance(pos, st.progressPos) < 0.05f && a.speed > 0 && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        if (Place(m, st, StepOn(m, *ag))) Request(m, st);
      }
      st.progressPos = pos;
      st.progressTime = now;
    }
  }
}

}  // namespace fd
