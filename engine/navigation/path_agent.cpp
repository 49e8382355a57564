/*
 * Keeps one agent's request as a few flags and leaves path planning and movement to the world's
 * NavigationMesh. Enabling joins the mesh and disabling leaves it, so mesh_ is null in between and
 * the methods test it first. Failed and held requests are answered from the flags, without asking
 * the crowd.
 */
#include "engine/navigation/path_agent.h"

#include "engine/navigation/navigation_mesh.h"

namespace engine {

void PathAgent::OnEnable() {
  mesh_ = &NavigationMesh::Of(World::Get());
  mesh_->Join(*this);
}

void PathAgent::OnDisable() {
  if (mesh_) mesh_->Leave(*this);
  mesh_ = nullptr;
}

void PathAgent::Update() {
  if (mesh_) mesh_->StepAgents(World::Get().clock().frameTime);
}

bool PathAgent::SetDestination(Vector3 destination) {
  destination_ = destination;
  hasDestination_ = true;
  stopped_ = false;
  failed_ = !(mesh_ && mesh_->RequestDestination(*this, destination));
  return !failed_;
}

void PathAgent::ClearPath() {
  hasDestination_ = false;
  failed_ = false;
  stopped_ = false;
  if (mesh_) mesh_->StopAgent(*this);
}

void PathAgent::Warp(Vector3 position) {
  hasDestination_ = false;
  failed_ = false;
  stopped_ = false;
  if (mesh_ && isOnMesh())
    mesh_->PlaceAgent(*this, position);
  else
    transform().SetPosition(position);
}

float PathAgent::remainingDistance() const {
  // Tested first because a refused SetDestination still leaves hasDestination_ set. The held
  // distance comes before the mesh for the same reason: the crowd has no target by then.
  if (failed_) return std::numeric_limits<float>::infinity();
  if (!hasDestination_) return 0;
  if (stopped_) return stoppedRemaining_;
  if (!mesh_ || !isOnMesh()) return std::numeric_limits<float>::infinity();
  return mesh_->RemainingDistance(*this);
}

bool PathAgent::pathPending() const {
  return hasDestination_ && !failed_ && !stopped_ && mesh_ && isOnMesh() &&
         mesh_->PathPending(*this);
}

Vector3 PathAgent::velocity() const {
  return mesh_ && isOnMesh() ? mesh_->AgentVelocity(*this) : Vector3{};
}

}  // namespace engine
