#pragma once
// The triangles of an image, in its node's units (y up), before they are mapped to the screen.
#include "engine/render/device.h"
#include "engine/ui/graphic.h"

#include <vector>

namespace engine::ui {

struct ImageMesh {
    std::vector<Vertex> vertices; // positions in node units
    std::vector<uint32_t> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    float Area() const; // of all triangles, in node units squared
};

struct ImageShape {
    UiRect rect;
    glm::vec4 uv{0, 0, 1, 1};    // u0 v0 u1 v1, v0 at the top
    glm::vec2 spriteSize{0, 0};  // art pixels (for aspect and borders)
    glm::vec4 slice{0, 0, 0, 0}; // borders l t r b in art pixels
    glm::vec4 trim{0, 0, 1, 1};  // the part a simple image draws, as fractions from the top-left
    bool hollow = false;         // a sliced image's middle is clear: only its border is drawn
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Left;
    float fillAmount = 1;
    bool clockwise = true;
    bool preserveAspect = false;
    uint32_t color = 0xffffffff;
};

void BuildImageMesh(const ImageShape& shape, ImageMesh& out);

} // namespace engine::ui
