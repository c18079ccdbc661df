#pragma once
// Walking on the floor: a navigation mesh built from the floor's walkable rectangle minus the
// footprints of furniture, and agents that follow its corners. Agents do not push each other.
#include "engine/core/engine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;

namespace engine {

struct NavBuildInput {
    glm::vec2 min{-9.6f, -5.4f}, max{9.6f, 5.4f};  // walkable rectangle, world units
    std::vector<std::vector<glm::vec2>> obstacles; // convex footprints, world units
    float agentRadius = 0.2f;
    float cellSize = 0.05f;
};

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    bool Build(const NavBuildInput& input, std::string& error);
    bool Ready() const { return mesh_ != nullptr; }
    // The nearest walkable point within `radius` of `p`, if any.
    std::optional<glm::vec2> SamplePosition(glm::vec2 p, float radius) const;
    // Corners from `from` to `to` (both first moved onto the mesh); false when no path exists.
    bool FindPath(glm::vec2 from, glm::vec2 to, std::vector<glm::vec2>& corners) const;

private:
    static bool MakeMeshData(const NavBuildInput& input, std::vector<unsigned char>& out, std::string& error);
    bool Load(const std::vector<unsigned char>& data, std::string& error);
    std::optional<glm::vec2> QueryNearest(glm::vec2 p, float radius) const;
    bool QueryPath(glm::vec2 from, glm::vec2 to, std::vector<glm::vec2>& corners) const;

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;

    // Answers given since the last Build, by the exact numbers asked: guests in line ask for the same
    // place every frame, and followers standing still for the same path. The mesh only changes in
    // Build, which forgets them all.
    struct Key {
        uint32_t a, b, c, d;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct PathAnswer {
        bool found;
        std::vector<glm::vec2> corners;
    };
    mutable std::unordered_map<Key, std::optional<glm::vec2>, KeyHash> samples_;
    mutable std::unordered_map<Key, PathAnswer, KeyHash> paths_;
};

// A furniture footprint the floor's mesh leaves out.
class NavObstacle : public Component {
    COMPONENT(NavObstacle, Component)
public:
    glm::vec2 size{1, 1};
    glm::vec2 offset{0, 0};
    FIELDS(size, offset)
    std::vector<glm::vec2> Footprint() const;
};

// The walkable floor of a scene. Builds its mesh from the obstacles in its scene when it starts, once
// the whole scene is active (so furniture placed after the floor counts too), and again on Rebuild.
// Until then it has no mesh: paths fail and a warp puts an agent where it is told.
class NavSurface : public Component {
    COMPONENT(NavSurface, Component)
public:
    glm::vec2 size{19.2f, 10.8f};
    glm::vec2 offset{0, 0};
    float agentRadius = 0.2f;
    FIELDS(size, offset, agentRadius)
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Rebuild();
    const NavMesh& mesh() const { return mesh_; }
    static NavSurface* Current();

private:
    NavMesh mesh_;
};

class NavAgent : public Component {
    COMPONENT(NavAgent, Component)
public:
    float speed = 3.5f; // world units per game second
    float stoppingDistance = 0;
    bool isStopped = false;
    FIELDS(speed, stoppingDistance, isStopped)

    // Plans a path; false (destination unchanged) when the point can't be reached.
    bool SetDestination(glm::vec2 destination);
    glm::vec2 destination() const { return destination_; }
    bool hasPath() const { return !corners_.empty(); }
    // The corner the agent is heading for (its own position when it has no path).
    glm::vec2 steeringTarget() const;
    glm::vec2 velocity() const { return velocity_; }
    float remainingDistance() const;
    // Moves at once to `p` (onto the mesh), dropping the path.
    bool Warp(glm::vec2 p);
    void ResetPath();
    void Step(float dt);

private:
    glm::vec2 Position() const;
    glm::vec2 destination_{0, 0};
    std::vector<glm::vec2> corners_;
    size_t next_ = 0;
    glm::vec2 velocity_{0, 0};
};

// Moves every active agent, in Phase::Navigation, by game time.
class NavigationSystem {
public:
    explicit NavigationSystem(Engine& engine);
    void Step();

private:
    Engine& engine_;
};

} // namespace engine
