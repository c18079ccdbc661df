#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
uint64_t Key(const Tracked& t) {
    return (static_cast<uint64_t>(t.TrackSlot()) << 32) | t.TrackGeneration();
}

glm::vec2 WorldScale(const Object& o) {
    auto m = o.World().matrix;
    return {glm::length(glm::vec2(m[0])), glm::length(glm::vec2(m[1]))};
}
} // namespace

glm::vec2 Collider2D::Center() const {
    return GetObject().World().Apply(offset);
}

std::pair<glm::vec2, glm::vec2> Collider2D::Bounds() const {
    glm::vec2 c = Center();
    glm::vec2 s = WorldScale(GetObject());
    glm::vec2 half = shape == ColliderShape::Box ? size * s * 0.5f : glm::vec2(radius * std::max(s.x, s.y));
    return {c - half, c + half};
}

bool Collider2D::Contains(glm::vec2 p) const {
    if (shape == ColliderShape::Circle) {
        glm::vec2 s = WorldScale(GetObject());
        return glm::distance(p, Center()) <= radius * std::max(s.x, s.y);
    }
    auto [lo, hi] = Bounds();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

bool Collider2D::Overlaps(const Collider2D& o) const {
    if (shape == ColliderShape::Circle && o.shape == ColliderShape::Circle) {
        auto [alo, ahi] = Bounds();
        auto [blo, bhi] = o.Bounds();
        float ra = (ahi.x - alo.x) * 0.5f, rb = (bhi.x - blo.x) * 0.5f;
        return glm::distance(Center(), o.Center()) <= ra + rb;
    }
    if (shape == ColliderShape::Circle || o.shape == ColliderShape::Circle) {
        const Collider2D& circle = shape == ColliderShape::Circle ? *this : o;
        const Collider2D& box = shape == ColliderShape::Circle ? o : *this;
        auto [lo, hi] = box.Bounds();
        auto [clo, chi] = circle.Bounds();
        glm::vec2 c = circle.Center();
        glm::vec2 nearest = glm::clamp(c, lo, hi);
        return glm::distance(nearest, c) <= (chi.x - clo.x) * 0.5f;
    }
    auto [alo, ahi] = Bounds();
    auto [blo, bhi] = o.Bounds();
    return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y;
}

TriggerSystem::TriggerSystem(Engine& engine) : engine_(engine) {}

void TriggerSystem::Step() {
    auto all = engine_.FindObjectsOfType<Collider2D>();
    std::erase_if(all, [](Collider2D* c) { return !c->IsActiveAndEnabled(); });
    std::set<std::pair<uint64_t, uint64_t>> now;
    std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> entered;
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            Collider2D* a = all[i];
            Collider2D* b = all[j];
            if (!a->isTrigger && !b->isTrigger)
                continue;
            if (&a->GetObject() == &b->GetObject() || !a->Overlaps(*b))
                continue;
            const uint64_t ka = Key(*a), kb = Key(*b);
            const std::pair<uint64_t, uint64_t> key{std::min(ka, kb), std::max(ka, kb)};
            now.insert(key);
            if (!touching_.count(key))
                entered.emplace_back(a, b);
        }
    touching_ = std::move(now);
    auto notify = [](Object& self, Object& other) {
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
        if (a && b)
            notify(b->GetObject(), a->GetObject());
    }
}

} // namespace engine
