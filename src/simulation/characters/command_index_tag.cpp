/*
 * Keeps the list of numbers shown on a label and rebuilds the text from it on each ShowTag. The
 * badge is resized with the text, and a label that was inactive jumps briefly as it appears.
 * ResetTag leaves the label active, so a ShowTag after it starts a new list without a jump.
 */
#include "simulation/characters/command_index_tag.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/tween/tween.h"

#include <algorithm>

namespace brellow {

std::string CommandIndexTag::Join(const std::vector<int>& numbers) {
    std::string text;
    for (int n : numbers) {
        if (!text.empty())
            text += '+';
        text += std::to_string(n);
    }
    return text;
}

void CommandIndexTag::ShowTag(int tagContent) {
    // Read before SetActive, after which the label would look shown already.
    const bool appearing = !GetObject().activeSelf();
    GetObject().SetActive(true);
    if (std::find(tagContents.begin(), tagContents.end(), tagContent) == tagContents.end())
        tagContents.push_back(tagContent);
    SetText(Join(tagContents));
    if (appearing)
        Pop();
}

void CommandIndexTag::ResetTag() {
    tagContents.clear();
}

void CommandIndexTag::HideTag() {
    tagContents.clear();
    SetText({});
    // Stopped before the scale is put back, or a running jump could go on changing it.
    engine::Tween::KillAll(&GetObject());
    GetObject().transform.localScale = {1, 1, 1};
    GetObject().SetActive(false);
}

void CommandIndexTag::SetText(std::string text) {
    // A badge for two numbers or more grows sideways to hold them.
    engine::SpriteRenderer* disc = badge ? badge.Get() : GetComponent<engine::SpriteRenderer>();
    if (disc) {
        // The first character fits the badge's own width; "1+3" has 3, so extra is 2 and the badge
        // widens by 0.32. Characters count, not numbers: "12" widens it by 0.16.
        const size_t extra = text.size() > 1 ? text.size() - 1 : 0;
        if (extra == 0)
            disc->size = {0, 0};
        else if (auto* render = engine::RenderSystem::Current())
            if (const engine::Sprite* s = disc->Resolve(render->sprites())) {
                const glm::vec2 own = s->size / engine::kArtPixelsPerUnit;
                disc->size = {own.x + WIDTH_PER_CHARACTER * static_cast<float>(extra), own.y};
            }
    }
    if (indexTag)
        indexTag->text = std::move(text);
}

void CommandIndexTag::Pop() {
    auto& self = GetObject();
    engine::Tween::KillAll(&self);
    self.transform.localScale = {1, 1, 1};
    engine::TweenScale(self, POP_SCALE, POP_SECONDS * 0.5f).Ease(engine::Ease::OutQuad);
    // Delayed by 0.09 s, the length of the growing half, so that shrinking starts as growing ends.
    engine::TweenScale(self, 1.0f, POP_SECONDS * 0.5f).Delay(POP_SECONDS * 0.5f).Ease(engine::Ease::InQuad);
}

} // namespace brellow
