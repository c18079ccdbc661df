#pragma once
// The number label over a station: in which order the assistant will serve it. A station queued
// twice shows both numbers, "1+3".
#include "engine/render/sprite_renderer.h"
#include "engine/text/world_text.h"

#include <string>
#include <vector>

namespace brellow {

class CommandIndexTag : public engine::Component {
    COMPONENT(CommandIndexTag, engine::Component)
public:
    static constexpr float POP_SCALE = 1.25f; // the label's little jump when it appears
    static constexpr float POP_SECONDS = 0.18f;
    static constexpr float WIDTH_PER_CHARACTER = 0.16f; // world units the badge widens by for "1+3"

    engine::Ref<engine::WorldText> indexTag;
    engine::Ref<engine::SpriteRenderer> badge; // the disc behind the numbers; its object's own when empty
    FIELDS(indexTag, badge)

    std::vector<int> tagContents; // the numbers shown, in the order added

    // Shows the label with `tagContent` added to its numbers.
    void ShowTag(int tagContent);
    // Forgets the numbers; the label keeps its text until the next ShowTag.
    void ResetTag();
    // Forgets the numbers, clears the text and hides the label.
    void HideTag();

    // "1+3" for {1, 3}.
    static std::string Join(const std::vector<int>& numbers);

private:
    void SetText(std::string text);
    void Pop();
};

} // namespace brellow
