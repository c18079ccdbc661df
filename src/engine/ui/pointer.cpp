#include "engine/ui/pointer.h"

#include <algorithm>

namespace engine::ui {

namespace {
std::vector<Ref<Selectable2D>>& Registry() {
    static std::vector<Ref<Selectable2D>> all;
    return all;
}
} // namespace

PointerEvents& PointerEvents::On(Object& object) {
    if (auto* pe = object.GetComponent<PointerEvents>())
        return *pe;
    return *object.AddComponent<PointerEvents>();
}

void Selectable2D::OnEnable() {
    Registry().push_back(this);
}

void Selectable2D::OnDisable() {
    std::erase_if(Registry(), [this](const Ref<Selectable2D>& s) { return s.Get() == this || !s; });
}

const std::vector<Ref<Selectable2D>>& Selectable2D::All() {
    return Registry();
}

bool Selectable2D::Contains(glm::vec2 world) const {
    const glm::mat3 m = GetObject().World().matrix;
    if (glm::determinant(m) == 0)
        return false;
    const glm::vec2 p = glm::vec2(glm::inverse(m) * glm::vec3(world, 1)) - offset;
    if (shape == SelectableShape::Circle)
        return glm::dot(p, p) <= radius * radius;
    return std::abs(p.x) <= size.x * 0.5f && std::abs(p.y) <= size.y * 0.5f;
}

glm::vec2 Selectable2D::WorldCenter() const {
    return GetObject().World().Apply(offset);
}

glm::vec2 Selectable2D::WorldExtent() const {
    const auto w = GetObject().World();
    const glm::vec2 half = shape == SelectableShape::Circle ? glm::vec2(radius) : size * 0.5f;
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
        const glm::vec2 p = w.Apply(offset + corner * half);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return hi - lo;
}

} // namespace engine::ui
