/*
 * Measures colliders in world space and tells objects when they start to touch. Place combines a
 * collider's fields with its object's world transform, and the point and overlap tests work on the
 * Placement it returns. Step gathers the overlapping pairs of the moment and compares them with
 * touching_, the pairs of the step before. Handlers run only after the search is over and
 * touching_ is replaced, so what they change can't disturb either.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {
// Slot in the high half, generation in the low: slot 2, generation 3 gives 0x200000003, and the
// same slot under another generation is a different key.
uint64_t Key(const Tracked& t) {
    return (static_cast<uint64_t>(t.TrackSlot()) << 32) | t.TrackGeneration();
}

glm::vec2 ScaleOf(const glm::mat3& m) {
    return {glm::length(glm::vec2(m[0])), glm::length(glm::vec2(m[1]))};
}

// A trigger step measures each collider once, not once for every other collider it is held against.
using Placed = Collider2D::Placement;

bool Overlap(const Placed& a, const Placed& b) {
    if (a.shape == ColliderShape::Circle && b.shape == ColliderShape::Circle) {
        const float ra = (a.hi.x - a.lo.x) * 0.5f, rb = (b.hi.x - b.lo.x) * 0.5f;
        return glm::distance(a.center, b.center) <= ra + rb;
    }
    if (a.shape == ColliderShape::Circle || b.shape == ColliderShape::Circle) {
        const Placed& circle = a.shape == ColliderShape::Circle ? a : b;
        const Placed& box = a.shape == ColliderShape::Circle ? b : a;
        // The box's nearest point to the centre. A centre inside clamps to itself, at distance 0,
        // so a circle wholly within the box overlaps too.
        const glm::vec2 nearest = glm::clamp(circle.center, box.lo, box.hi);
        return glm::distance(nearest, circle.center) <= (circle.hi.x - circle.lo.x) * 0.5f;
    }
    return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y;
}
} // namespace

glm::vec2 Collider2D::Center() const {
    return GetObject().World().Apply(offset);
}

std::pair<glm::vec2, glm::vec2> Collider2D::Bounds() const {
    const Placed placed = Place();
    return {placed.lo, placed.hi};
}

Collider2D::Placement Collider2D::Place() const {
    const WorldPlacement world = GetObject().World();
    const glm::vec2 center = world.Apply(offset);
    const glm::vec2 s = ScaleOf(world.matrix);
    // A circle stays round under uneven scale by taking the larger axis: radius 0.5 at scale (2,
    // 3) becomes 1.5.
    const float r = radius * std::max(s.x, s.y);
    const glm::vec2 half = shape == ColliderShape::Box ? size * s * 0.5f : glm::vec2(r);
    return {shape, center, center - half, center + half, r};
}

bool Collider2D::Placement::Contains(glm::vec2 p) const {
    if (shape == ColliderShape::Circle)
        return glm::distance(p, center) <= radius;
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

bool Collider2D::Contains(glm::vec2 p) const {
    return Place().Contains(p);
}

bool Collider2D::Overlaps(const Collider2D& o) const {
    return Overlap(Place(), o.Place());
}

TriggerSystem::TriggerSystem(Engine& engine) : engine_(engine) {}

void TriggerSystem::Step() {
    auto all = engine_.FindObjectsOfType<Collider2D>();
    std::erase_if(all, [](Collider2D* c) { return !c->IsActiveAndEnabled(); });
    // Only pairs with a trigger in them can touch: most colliders are picking shapes, held against the
    // few triggers alone.
    std::vector<size_t> triggers;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i]->isTrigger)
            triggers.push_back(i);
    std::set<std::pair<uint64_t, uint64_t>> now;
    std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> entered;
    if (!triggers.empty()) {
        std::vector<Placed> placed;
        placed.reserve(all.size());
        for (Collider2D* c : all)
            placed.push_back(c->Place());
        // Pairs (i, j), i before j, in the order of the search.
        auto touch = [&](size_t i, size_t j) {
            Collider2D* a = all[i];
            Collider2D* b = all[j];
            if (&a->GetObject() == &b->GetObject() || !Overlap(placed[i], placed[j]))
                return;
            const uint64_t ka = Key(*a), kb = Key(*b);
            // Smaller key first, so a pair found in the other order next step still counts as the
            // same contact.
            const std::pair<uint64_t, uint64_t> key{std::min(ka, kb), std::max(ka, kb)};
            now.insert(key);
            if (!touching_.count(key))
                entered.emplace_back(a, b);
        };
        // Each pair is tried once. With four colliders and only number 2 a trigger, 0 and 1 are
        // held against 2, then 2 against 3.
        size_t nextTrigger = 0; // the first trigger after i
        for (size_t i = 0; i < all.size(); ++i) {
            while (nextTrigger < triggers.size() && triggers[nextTrigger] <= i)
                ++nextTrigger;
            if (all[i]->isTrigger) {
                for (size_t j = i + 1; j < all.size(); ++j)
                    touch(i, j);
            } else {
                for (size_t t = nextTrigger; t < triggers.size(); ++t)
                    touch(i, triggers[t]);
            }
        }
    }
    // Pairs that parted or had a collider disabled drop out here, so touching again reports a new
    // entry.
    touching_ = std::move(now);
    auto notify = [](Object& self, Object& other) {
        // A handler may add or remove components, so the loop walks its own list of Refs and
        // checks them before each call.
        std::vector<Ref<Component>> comps;
        for (auto& c : self.components())
            comps.emplace_back(c.get());
        Ref<Object> otherRef(&other);
        for (auto& c : comps)
            if (c && otherRef && c->IsActiveAndEnabled())
                Engine::Guard(c.Get(), "OnTriggerEnter", [&] { c->OnTriggerEnter(*otherRef); });
    };
    for (auto& [a, b] : entered) {
        if (a && b)
            notify(a->GetObject(), b->GetObject());
        // Checked again because the first object's handlers may have destroyed either collider.
        if (a && b)
            notify(b->GetObject(), a->GetObject());
    }
}

} // namespace engine
