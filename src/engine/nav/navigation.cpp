/*
 * Builds a flat floor's walkable mesh with Recast, answers nearest-point and path queries on it
 * with Detour, and moves agents along the paths. NavSurface gathers the floor's rectangle and the
 * obstacles' footprints for NavMesh::Build, which reuses the bytes of a recent identical build or
 * makes new ones, then loads them. Agents reach the mesh through the one current surface, so a
 * surface must have built its mesh before SetDestination can succeed. NavigationSystem::Step then
 * walks each active agent along its stored corners, without asking the mesh again.
 */
#include "engine/nav/navigation.h"

#include "engine/core/log.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace engine {
namespace {
// Recast is y-up in 3D; the floor's (x, y) is Recast's (x, z) at height 0.
constexpr float kHeight = 0;
// These size the buffers on QueryPath's stack. A route over more polygons is cut short, and one
// with more corners keeps its first 64.
constexpr int kMaxPolys = 256;
constexpr int kMaxCorners = 64;
// Past this many remembered answers of a kind, the old ones are dropped: agents walking ask about
// a new point each frame, and those answers are rarely asked for again.
constexpr size_t kMaxRemembered = 512;

// How many recent floors' meshes are kept, by what they were built from.
constexpr size_t kFloorsKept = 4;

// Holds only finished mesh data; a failed build is not remembered and is tried again next time.
struct BuiltFloor {
    std::vector<uint32_t> key;
    std::vector<unsigned char> data;
};

// Most recent first.
std::vector<BuiltFloor>& BuiltFloors() {
    // Shared by every NavMesh and not locked, so all builds have to stay on one thread.
    static std::vector<BuiltFloor> floors;
    return floors;
}

// Every number a build reads, bit for bit (so -0 and 0 differ, as they may in the result).
std::vector<uint32_t> BuildKey(const NavBuildInput& in) {
    std::vector<uint32_t> key;
    const auto add = [&](float v) { key.push_back(std::bit_cast<uint32_t>(v)); };
    for (float v : {in.min.x, in.min.y, in.max.x, in.max.y, in.agentRadius, in.cellSize})
        add(v);
    for (auto& poly : in.obstacles) {
        // The corner count goes in before the corners, so the same points split into different
        // polygons give different keys. A floor with one four-cornered obstacle has 6 + 1 + 8 = 15
        // numbers.
        key.push_back(static_cast<uint32_t>(poly.size()));
        for (auto& p : poly) {
            add(p.x);
            add(p.y);
        }
    }
    return key;
}

NavSurface*& CurrentSurface() {
    static NavSurface* s = nullptr;
    return s;
}

// Frees a Recast object on whichever return leaves MakeMeshData; p is null when the allocation
// failed.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p;
    ~Owned() {
        if (p)
            Free(p);
    }
};
} // namespace

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() {
    // The query refers to the mesh, so it goes first. Both calls accept null, as before the first
    // build.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

size_t NavMesh::KeyHash::operator()(const Key& k) const {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint32_t v : {k.a, k.b, k.c, k.d})
        h = (h ^ v) * 0x100000001b3ull;
    // Multiplying carries differences only towards the high bits, and round floats differ mainly
    // there, so the high bits are folded back into the low ones that choose a bucket.
    return size_t(h ^ (h >> 29));
}

bool NavMesh::Build(const NavBuildInput& in, std::string& error) {
    // Remembered answers belong to the old mesh and must go with it. If no new data can be made,
    // query_ stays null and both lookups answer none until a later build works.
    samples_.clear();
    paths_.clear();
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    query_ = nullptr;
    mesh_ = nullptr;
    // A hotel's floor is built again for every level, mostly with the same furniture as the last one:
    // the same numbers give the same bytes, so those are kept from the last few builds.
    std::vector<uint32_t> key = BuildKey(in);
    auto& built = BuiltFloors();
    auto same = std::find_if(built.begin(), built.end(), [&](const BuiltFloor& b) { return b.key == key; });
    // A match keeps its place, so the list stays in order of building and the entry dropped is the
    // one built longest ago. Dropping waits until the new data is made, so a failed build costs no
    // kept floor.
    if (same == built.end()) {
        BuiltFloor floor{std::move(key), {}};
        if (!MakeMeshData(in, floor.data, error))
            return false;
        if (built.size() >= kFloorsKept)
            built.pop_back();
        same = built.insert(built.begin(), std::move(floor));
    }
    return Load(same->data, error);
}

bool NavMesh::Load(const std::vector<unsigned char>& bytes, std::string& error) {
    // The mesh owns and frees its own copy.
    auto* data = static_cast<unsigned char*>(dtAlloc(bytes.size(), DT_ALLOC_PERM));
    if (!data) {
        error = "could not load the floor's mesh";
        return false;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    mesh_ = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh frees the buffer itself, which is why it comes from dtAlloc.
    // It takes the buffer over only when init succeeds, so a failure frees it here.
    if (dtStatusFailed(mesh_->init(data, static_cast<int>(bytes.size()), DT_TILE_FREE_DATA))) {
        dtFree(data);
        dtFreeNavMesh(mesh_);
        mesh_ = nullptr;
        error = "could not load the floor's mesh";
        return false;
    }
    query_ = dtAllocNavMeshQuery();
    // A search may use up to 2048 nodes; when they run out, findPath gives the best partial route
    // so far.
    if (dtStatusFailed(query_->init(mesh_, 2048))) {
        error = "could not query the floor's mesh";
        return false;
    }
    return true;
}

// Runs the Recast steps in their fixed order: spans, compact field, obstacle marking, erosion,
// regions, contours, polygons, and last Detour's tile data. Each step reads the one before it, and
// out is written only when all have succeeded.
bool NavMesh::MakeMeshData(const NavBuildInput& in, std::vector<unsigned char>& out, std::string& error) {
    rcContext ctx(false);
    const float cs = in.cellSize, ch = 0.05f;
    // Keeps a rim of empty cells round the floor, so its edges lie inside the grid. With a radius
    // of 0.5 and cells of 0.25 the pad is 1, and a floor 10 wide gets a grid of 12 / 0.25 = 48
    // cells.
    const float pad = in.agentRadius + cs * 2;
    float bmin[3] = {in.min.x - pad, kHeight - 1, in.min.y - pad};
    float bmax[3] = {in.max.x + pad, kHeight + 1, in.max.y + pad};
    int w = 0, h = 0;
    rcCalcGridSize(bmin, bmax, cs, &w, &h);

    Owned<rcHeightfield, rcFreeHeightField> hf{rcAllocHeightfield()};
    if (!hf.p || !rcCreateHeightfield(&ctx, *hf.p, w, h, bmin, bmax, cs, ch)) {
        error = "floor too large to map";
        return false;
    }
    // The floor is one flat rectangle: each cell it covers gets its span directly, which is what
    // rasterising its two triangles would give, cell by cell, at a fraction of the cost.
    const auto cellOf = [&](float v, float origin) {
        return static_cast<int>(std::floor((v - origin) / cs));
    };
    // In that example the floor starts 1 unit into the grid, at cell 4, and ends 11 units in, at
    // cell 44. The clamps keep rounding at the rim from leaving the grid.
    const int x0 = std::max(0, cellOf(in.min.x, bmin[0])), x1 = std::min(w - 1, cellOf(in.max.x, bmin[0]));
    const int z0 = std::max(0, cellOf(in.min.y, bmin[2])), z1 = std::min(h - 1, cellOf(in.max.y, bmin[2]));
    // The grid starts 1 unit below the floor and a height step is 0.05, so the floor's span runs
    // from 20 to 21.
    const auto floorSpan = static_cast<unsigned short>(std::lround((kHeight - bmin[1]) / ch));
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            if (!rcAddSpan(&ctx, *hf.p, x, z, floorSpan, floorSpan + 1, RC_WALKABLE_AREA, 1)) {
                error = "could not map the floor";
                return false;
            }
    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf{rcAllocCompactHeightfield()};
    // Both count height steps of 0.05, so they are 0.2 and 0.05 units; Detour's parameters below
    // take them in units.
    const int walkableHeight = 4, walkableClimb = 1;
    if (!chf.p || !rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *hf.p, *chf.p)) {
        error = "could not map the floor";
        return false;
    }
    // Obstacles are cut out before the erosion, so that the agent's radius is kept clear round
    // them as well as along the floor's edge. Each polygon has to be convex, and one with fewer
    // than three corners covers nothing.
    for (auto& poly : in.obstacles) {
        if (poly.size() < 3)
            continue;
        std::vector<float> pv;
        for (auto& p : poly)
            pv.insert(pv.end(), {p.x, kHeight, p.y});
        rcMarkConvexPolyArea(&ctx, pv.data(), static_cast<int>(poly.size()), kHeight - 1, kHeight + 1,
                             RC_NULL_AREA, *chf.p);
    }
    // Rounded up to whole cells: a radius of 0.3 with cells of 0.25 clears 2 cells, or 0.5 units.
    const int radiusCells = static_cast<int>(std::ceil(in.agentRadius / cs));
    // Regions grow from the distance field, which must measure the eroded floor. Isolated regions
    // under 8 cells are dropped, and those under 20 are merged into a neighbour where possible.
    if (!rcErodeWalkableArea(&ctx, radiusCells, *chf.p) || !rcBuildDistanceField(&ctx, *chf.p) ||
        !rcBuildRegions(&ctx, *chf.p, 0, 8, 20)) {
        error = "could not divide the floor";
        return false;
    }
    Owned<rcContourSet, rcFreeContourSet> cset{rcAllocContourSet()};
    // Outlines may stray 1.3 cells from the stepped border, and border edges longer than 12 cells
    // are split.
    if (!cset.p || !rcBuildContours(&ctx, *chf.p, 1.3f, 12, *cset.p)) {
        error = "could not outline the floor";
        return false;
    }
    Owned<rcPolyMesh, rcFreePolyMesh> pmesh{rcAllocPolyMesh()};
    // Six corners is the most a Detour polygon can have.
    if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset.p, 6, *pmesh.p)) {
        error = "could not build the floor's polygons";
        return false;
    }
    // The default dtQueryFilter passes only polygons with some flag set; left at 0, they would be
    // invisible to every query.
    for (int i = 0; i < pmesh.p->npolys; ++i)
        pmesh.p->flags[i] = 1;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh.p->verts;
    params.vertCount = pmesh.p->nverts;
    params.polys = pmesh.p->polys;
    params.polyAreas = pmesh.p->areas;
    params.polyFlags = pmesh.p->flags;
    params.polyCount = pmesh.p->npolys;
    params.nvp = pmesh.p->nvp;
    // The floor is flat: without a detail mesh, each polygon is its own detail.
    params.walkableHeight = walkableHeight * ch;
    params.walkableRadius = in.agentRadius;
    params.walkableClimb = walkableClimb * ch;
    rcVcopy(params.bmin, pmesh.p->bmin);
    rcVcopy(params.bmax, pmesh.p->bmax);
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    // Happens when the obstacles and the agent's radius leave nothing of the floor.
    if (pmesh.p->npolys == 0 || !dtCreateNavMeshData(&params, &data, &size)) {
        error = "the floor has no walkable area";
        return false;
    }
    out.assign(data, data + size);
    dtFree(data);
    return true;
}

// Gives the nearest point of the mesh within radius, or none. Both kinds of answer are remembered
// until the next build, under the exact bits of the arguments.
std::optional<glm::vec2> NavMesh::SamplePosition(glm::vec2 p, float radius) const {
    if (!query_)
        return std::nullopt;
    const Key key{std::bit_cast<uint32_t>(p.x), std::bit_cast<uint32_t>(p.y), std::bit_cast<uint32_t>(radius),
                  0};
    if (auto it = samples_.find(key); it != samples_.end())
        return it->second;
    if (samples_.size() >= kMaxRemembered)
        samples_.clear();
    auto answer = QueryNearest(p, radius);
    samples_.emplace(key, answer);
    return answer;
}

std::optional<glm::vec2> NavMesh::QueryNearest(glm::vec2 p, float radius) const {
    dtQueryFilter filter;
    const float center[3] = {p.x, kHeight, p.y};
    dtPolyRef ref = 0;
    float nearest[3];
    // A point on the floor is its own nearest: only the polygons right under it are looked at then,
    // rather than every one within the radius (a guest in line asks for its place each frame).
    const float under[3] = {0, 1, 0};
    bool over = false;
    // The search also considers polygons whose bounding box merely holds the point; over tells
    // that one really lies under it. The point then comes back unchanged.
    if (dtStatusSucceed(query_->findNearestPoly(center, under, &filter, &ref, nearest, &over)) && ref && over)
        return p;
    const float ext[3] = {radius, 1, radius};
    // The first search may have left a polygon that is not under the point.
    ref = 0;
    if (dtStatusFailed(query_->findNearestPoly(center, ext, &filter, &ref, nearest)) || !ref)
        return std::nullopt;
    glm::vec2 out(nearest[0], nearest[2]);
    // The search covers a square, the radius a circle: with radius 1, a point 0.9 off on both axes
    // is found but lies about 1.27 away, so it is refused.
    if (glm::distance(out, p) > radius)
        return std::nullopt;
    return out;
}

// On false, corners is empty; on true, it holds at least one point, which SetDestination relies on
// when it takes the last. Failures are remembered too, so asking again for a hopeless route costs
// no search.
bool NavMesh::FindPath(glm::vec2 from, glm::vec2 to, std::vector<glm::vec2>& corners) const {
    corners.clear();
    if (!query_)
        return false;
    const Key key{std::bit_cast<uint32_t>(from.x), std::bit_cast<uint32_t>(from.y),
                  std::bit_cast<uint32_t>(to.x), std::bit_cast<uint32_t>(to.y)};
    if (auto it = paths_.find(key); it != paths_.end()) {
        corners = it->second.corners;
        return it->second.found;
    }
    if (paths_.size() >= kMaxRemembered)
        paths_.clear();
    const bool found = QueryPath(from, to, corners);
    paths_.emplace(key, PathAnswer{found, corners});
    return found;
}

bool NavMesh::QueryPath(glm::vec2 from, glm::vec2 to, std::vector<glm::vec2>& corners) const {
    dtQueryFilter filter;
    // Each end goes to its nearest polygon within 2 units. For an end on the floor that is the polygon
    // under it, which the polygons right under it alone tell, as in SamplePosition.
    const auto nearestPoly = [&](const float* p, dtPolyRef& ref, float* nearest) {
        const float under[3] = {0, 1, 0};
        bool over = false;
        if (dtStatusSucceed(query_->findNearestPoly(p, under, &filter, &ref, nearest, &over)) && ref && over)
            return;
        const float ext[3] = {2, 1, 2};
        ref = 0;
        query_->findNearestPoly(p, ext, &filter, &ref, nearest);
    };
    float a[3] = {from.x, kHeight, from.y}, b[3] = {to.x, kHeight, to.y};
    dtPolyRef ra = 0, rb = 0;
    float na[3], nb[3];
    nearestPoly(a, ra, na);
    nearestPoly(b, rb, nb);
    // The status of the wide search is not looked at; a reference still 0 is what says that an end
    // has no floor near it.
    if (!ra || !rb)
        return false;
    dtPolyRef polys[kMaxPolys];
    int npolys = 0;
    if (dtStatusFailed(query_->findPath(ra, rb, na, nb, &filter, polys, &npolys, kMaxPolys)) || npolys == 0)
        return false;
    float endPos[3] = {nb[0], nb[1], nb[2]};
    // A route that ends in another polygon did not reach the goal, because the goal is cut off or
    // a limit was met. The path then ends at the point of its last polygon closest to the goal,
    // and still counts as found.
    if (polys[npolys - 1] != rb) {
        bool over = false;
        query_->closestPointOnPoly(polys[npolys - 1], nb, endPos, &over);
    }
    float straight[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int n = 0;
    if (dtStatusFailed(
            query_->findStraightPath(na, endPos, polys, npolys, straight, flags, refs, &n, kMaxCorners)))
        return false;
    // Points come as x, y, z triples, and the floor's y is Recast's z: corner 1 is read from
    // straight[3] and straight[5].
    for (int i = 0; i < n; ++i)
        corners.emplace_back(straight[std::ptrdiff_t{i} * 3], straight[std::ptrdiff_t{i} * 3 + 2]);
    return !corners.empty();
}

// --- components

std::vector<glm::vec2> NavObstacle::Footprint() const {
    auto w = GetObject().World();
    glm::vec2 h = size * 0.5f;
    std::vector<glm::vec2> out;
    // The corners go round the rectangle in order, which keeps the polygon convex as the marking
    // needs. The object's transform is applied last: size (2, 1) without offset gives (-1, -0.5),
    // (1, -0.5), (1, 0.5), (-1, 0.5) before it.
    for (glm::vec2 c :
         {glm::vec2(-h.x, -h.y), glm::vec2(h.x, -h.y), glm::vec2(h.x, h.y), glm::vec2(-h.x, h.y)})
        out.push_back(w.Apply(offset + c));
    return out;
}

NavSurface* NavSurface::Current() {
    return CurrentSurface();
}

void NavSurface::Awake() {
    // The surface that woke last is the current one.
    CurrentSurface() = this;
}

// Built once the whole scene is active, so that furniture placed after the floor counts too.
void NavSurface::Start() {
    Rebuild();
}

void NavSurface::OnDestroy() {
    // Another surface may have taken the place since; that one must stay.
    if (CurrentSurface() == this)
        CurrentSurface() = nullptr;
}

// Replaces the mesh only. Agents already walking keep the corners they got from the old one until
// they are given a new destination. A failed build is logged.
void NavSurface::Rebuild() {
    NavBuildInput in;
    // The floor is an upright rectangle in world units round the object's position; no rotation or
    // scale is applied to its size.
    glm::vec2 c = glm::vec2(GetObject().Position()) + offset;
    in.min = c - size * 0.5f;
    in.max = c + size * 0.5f;
    in.agentRadius = agentRadius;
    std::vector<NavObstacle*> obstacles;
    if (Scene* s = GetObject().scene())
        for (auto& r : s->roots())
            r->GetComponentsInChildren<NavObstacle>(obstacles, false);
    for (auto* o : obstacles)
        in.obstacles.push_back(o->Footprint());
    std::string error;
    if (!mesh_.Build(in, error))
        LogErrorF("{}: {}", GetObject().Path(), error);
}

glm::vec2 NavAgent::Position() const {
    return glm::vec2(GetObject().Position());
}

// When no path is found, the agent keeps its old path and destination.
bool NavAgent::SetDestination(glm::vec2 d) {
    NavSurface* surface = NavSurface::Current();
    if (!surface || !surface->mesh().Ready())
        return false;
    std::vector<glm::vec2> corners;
    if (!surface->mesh().FindPath(Position(), d, corners))
        return false;
    // The path's end rather than d, since the two differ when d is off the mesh or cannot be
    // reached.
    destination_ = corners.back();
    corners_ = std::move(corners);
    // Corner 0 is where the path starts, so walking begins towards corner 1 unless there is only
    // one.
    next_ = corners_.size() > 1 ? 1 : 0;
    return true;
}

glm::vec2 NavAgent::steeringTarget() const {
    return next_ < corners_.size() ? corners_[next_] : Position();
}

float NavAgent::remainingDistance() const {
    if (corners_.empty())
        return 0;
    // The leg in progress counts from the agent, later legs from corner to corner. From (0, 0)
    // with (3, 4) next and (3, 10) last, it is 5 + 6 = 11.
    float d = glm::distance(Position(), steeringTarget());
    for (size_t i = next_ + 1; i < corners_.size(); ++i)
        d += glm::distance(corners_[i - 1], corners_[i]);
    return d;
}

bool NavAgent::Warp(glm::vec2 p) {
    NavSurface* surface = NavSurface::Current();
    // With a mesh, the point moves to the nearest floor within 1 unit or the warp fails, changing
    // nothing. Without a ready mesh, p is taken as it is.
    std::optional<glm::vec2> onMesh =
        surface && surface->mesh().Ready() ? surface->mesh().SamplePosition(p, 1.0f) : std::optional(p);
    if (!onMesh)
        return false;
    glm::vec3 pos = GetObject().Position();
    GetObject().SetPosition({onMesh->x, onMesh->y, pos.z});
    ResetPath();
    destination_ = *onMesh;
    return true;
}

// Leaves destination_ as it was; Warp sets it afterwards.
void NavAgent::ResetPath() {
    corners_.clear();
    next_ = 0;
    velocity_ = {0, 0};
}

void NavAgent::Step(float dt) {
    // Cleared first, so an agent that is stopped or has no path reads as standing still.
    velocity_ = {0, 0};
    if (isStopped || corners_.empty() || dt <= 0)
        return;
    glm::vec2 pos = Position();
    float budget = speed * dt;
    glm::vec2 start = pos;
    // Distance left over at a corner is spent on the next leg: with speed 2 and dt 0.5 the budget
    // is 1, so a corner 0.4 away leaves 0.6 for the leg after it.
    while (budget > 0 && next_ < corners_.size()) {
        glm::vec2 target = corners_[next_];
        const bool last = next_ + 1 == corners_.size();
        float d = glm::distance(pos, target);
        // Only the last corner has a stopping distance. The path is kept here, so
        // remainingDistance still tells the gap.
        if (last && d <= stoppingDistance)
            break;
        // A corner at distance 0 is passed here too, so the division below does not meet a zero d.
        if (d <= budget) {
            pos = target;
            budget -= d;
            ++next_;
        } else {
            pos += (target - pos) / d * budget;
            budget = 0;
        }
    }
    // The path is used up; without corners, remainingDistance reads 0.
    if (next_ >= corners_.size()) {
        corners_.clear();
        next_ = 0;
    }
    // Taken from the ground actually covered, in a straight line, so it falls below speed when the
    // agent rounds a corner or arrives.
    velocity_ = (pos - start) / dt;
    glm::vec3 p3 = GetObject().Position();
    GetObject().SetPosition({pos.x, pos.y, p3.z});
}

NavigationSystem::NavigationSystem(Engine& engine) : engine_(engine) {}

void NavigationSystem::Step() {
    // Every agent in a pass moves by the same time step, each under its own Guard.
    const float dt = static_cast<float>(engine_.time().deltaTime);
    for (auto* a : engine_.FindObjectsOfType<NavAgent>())
        if (a->IsActiveAndEnabled())
            Engine::Guard(a, "navigation", [&] { a->Step(dt); });
}

} // namespace engine
