// The kit chaos run's state: the drawing of operations, where they came from, and what was
// found.
#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/kit/chaos/kit_chaos.h"

namespace Stackyard::KitChaos {

const char* const OP_NAMES[OP_KINDS] = {"teleports",
                                        "joystick moves",
                                        "stations destroyed",
                                        "stacking points destroyed",
                                        "agents destroyed",
                                        "templates lost",
                                        "double returns",
                                        "reloads at once",
                                        "async reloads",
                                        "mesh rebuilds",
                                        "portal hits",
                                        "levels made or removed",
                                        "reprices",
                                        "unlocker switches",
                                        "hires",
                                        "pauses and resumes",
                                        "money changes",
                                        "tween controls",
                                        "upgrades",
                                        "hand-overs",
                                        "takes",
                                        "flushes"};

const char* const SOURCE_NAMES[SOURCES] = {
    "between frames",   "trigger callbacks", "mover listeners", "inventory listeners",
    "unlock listeners", "recipe listeners",  "money listeners", "async completions"};

Chaos* g_chaos = nullptr;

namespace {

// How often each operation is drawn, against the others. Destruction and reloads are rare so
// that the scene keeps working between them.
constexpr double WEIGHTS[OP_KINDS] = {
    6,     // TELEPORT
    3,     // JOYSTICK
    0.4,   // DESTROY_STATION
    0.4,   // DESTROY_POINT
    0.6,   // DESTROY_AGENT
    0.8,   // POOL_TEMPLATE
    2,     // DOUBLE_RETURN
    0.15,  // RELOAD
    0.15,  // RELOAD_ASYNC
    1.5,   // NAV_REBUILD
    1.5,   // PORTAL
    0.8,   // LEVEL
    4,     // REPRICE
    2.5,   // TOGGLE_UNLOCKER
    4,     // HIRE
    5,     // PAUSE_RESUME
    6,     // MONEY
    4,     // TWEEN_CONTROL
    0.5,   // UPGRADE
    4,     // HAND_OVER
    1.5,   // TAKE
    0.5,   // FLUSH
};
// Between frames a listener's scene load or flush frees things at once, under the feet of the
// kit code that raised the event: those are drawn more often there.
constexpr double AT_ONCE_BOOST = 10;

}  // namespace

Chaos::Chaos(uint32_t s, engine::World& w) : seed(s), rng(s), world(w) {}

std::string Chaos::Running() const {
  std::string out = "frame " + std::to_string(frame()) + ": ";
  for (size_t i = running.size(); i-- > 0;)
    out += std::string(OP_NAMES[running[i]]) + " (from " + SOURCE_NAMES[runningFrom[i]] +
           (i ? ") in " : ")");
  return out;
}

void Chaos::Op(Source from) {
  if (depth > 3 || budget <= 0) return;
  --budget;
  ++depth;
  ++operations;
  ++sources[from];
  double weights[OP_KINDS];
  std::copy(std::begin(WEIGHTS), std::end(WEIGHTS), weights);
  if (from != BETWEEN_FRAMES && !world.inFrame())
    for (int k : {RELOAD, FLUSH}) weights[k] *= AT_ONCE_BOOST;
  double total = 0;
  for (double w : weights) total += w;
  double draw = Range(0, static_cast<float>(total));
  int kind = 0;
  while (kind < OP_KINDS - 1 && draw >= weights[kind]) draw -= weights[kind++];
  ++kinds[kind];
  if (trail.size() >= 12) trail.erase(trail.begin());
  trail.push_back("frame " + std::to_string(frame()) + ": " + OP_NAMES[kind] + " (" +
                  SOURCE_NAMES[from] + (world.inFrame() ? ", in a frame" : "") + ")");
  running.push_back(static_cast<OpKind>(kind));
  runningFrom.push_back(from);
  Do(static_cast<OpKind>(kind));
  runningFrom.pop_back();
  running.pop_back();
  --depth;
}

void Chaos::Breach(const std::string& kind, const std::string& detail) {
  for (auto& f : found)
    if (f.kind == kind) {
      ++f.count;
      return;
    }
  // Found inside an operation's callbacks: which operation, made from where.
  found.push_back({kind, frame(), running.empty() ? detail : detail + ", during " + Running()});
  // Said at once too, so that a crash later in the run does not hide it.
  std::printf("kit chaos seed %u, frame %llu: %s: %s\n", seed,
              static_cast<unsigned long long>(frame()), kind.c_str(), found.back().detail.c_str());
  std::fflush(stdout);
}

void Chaos::Heard(Source from, double p) {
  ++heard[from];
  if (Chance(p)) Op(from);
}

}  // namespace Stackyard::KitChaos
