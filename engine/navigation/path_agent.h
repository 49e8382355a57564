#pragma once
// A path agent: walks its object over the world's navigation mesh (navigation_mesh.h) to a
// destination, steering around the other agents. The object's position is the agent's feet;
// the agent sets it every frame while it is on the mesh, so nothing else should move it
// (Warp places it elsewhere).
//
// An agent joins the crowd when enabled and leaves it when disabled; an agent enabled before
// the mesh is built joins when it is. Its radius and height are the mesh's settings.

#include <limits>

#include "engine/core/behaviour.h"
#include "engine/math/vector3.h"

namespace engine {

class NavigationMesh;

class PathAgent : public Behaviour {
  ENGINE_TYPE(PathAgent, Behaviour)
 public:
  static void Describe(TypeBuilder<PathAgent>& t) {
    t.Field("speed", &PathAgent::speed)
        .Range(0, 1000)
        .Field("acceleration", &PathAgent::acceleration)
        .Range(0, 10000)
        .Field("stoppingDistance", &PathAgent::stoppingDistance)
        .Range(0, 1000)
        .Field("updateRotation", &PathAgent::updateRotation);
  }

  float speed = 3.5f;          // top speed, units per second
  float acceleration = 8;      // units per second²
  float stoppingDistance = 0;  // stops this far from the destination, along the path
  bool updateRotation = true;  // turns the object to face where it walks

  // Sends the agent to `destination`, or to the reachable point of the mesh nearest to it.
  // The path is planned during the coming crowd steps; until then pathPending() is true.
  // False (with a warning) when the agent is not on a mesh or the mesh has no point near the
  // destination: the agent then stands and remainingDistance() reads infinity.
  bool SetDestination(Vector3 destination);
  // Forgets the path: the agent stops where it stands (slowing down as its acceleration
  // allows) and remainingDistance() reads 0.
  void ClearPath();
  // Puts the agent at the mesh point nearest to `position` at once, without a path.
  void Warp(Vector3 position);

  // The distance left along the current path to its end. While a freshly requested path is
  // still being planned it reads the straight distance to the destination, and never less than
  // 0.1, so "below 0.1" always means "arrived". 0 without a path; infinity after a destination
  // that could not be taken.
  float remainingDistance() const;
  bool pathPending() const;
  bool hasPath() const { return hasDestination_; }
  // Where the current path leads: the requested destination (before planning moves it to the
  // nearest reachable point).
  Vector3 destination() const { return destination_; }
  Vector3 velocity() const;
  bool isOnMesh() const { return crowdIndex_ >= 0; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  friend class NavigationMesh;
  NavigationMesh* mesh_ = nullptr;
  int crowdIndex_ = -1;
  bool hasDestination_ = false;
  bool failed_ = false;
  bool stopped_ = false;        // within stoppingDistance: held where it stood
  float stoppedRemaining_ = 0;  // the remaining distance when it was held
  Vector3 destination_;
};

}  // namespace engine
