#pragma once
// A sprite placed in the world with its pivot at its object's position.
#include "engine/render/renderer.h"

namespace engine {

class SpriteRenderer : public Renderer {
    COMPONENT(SpriteRenderer, Renderer)
public:
    std::string sprite; // "sheet/name"; empty draws nothing
    bool flipX = false; // mirrored about the pivot
    // World units; zero: the sprite's own size. A sprite with a slice keeps its borders and stretches
    // its middle to fill this size.
    glm::vec2 size{0, 0};
    bool additive = false; // glows and flashes: adds light instead of covering
    FIELDS(sprite, flipX, size, additive)

    void Render(RenderContext& context) override;
    // The sprite as loaded now, or nullptr.
    const Sprite* Resolve(const SpriteLibrary& library);
    // Drawn size in world units.
    glm::vec2 WorldSize(const Sprite& s) const;

private:
    const Sprite* cached_ = nullptr;
    std::string cachedId_;
    uint32_t cachedGeneration_ = 0;
    std::string warned_;
};

} // namespace engine
