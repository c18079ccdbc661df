#include "simulation/characters/command_index_tag.h"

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
    const bool appearing = !GetObject().activeSelf();
    GetObject().SetActive(true);
    if (std::find(tagContents.begin(), tagContents.end(), tagContent) == tagContents.end())
        tagContents.push_back(tagContent);
    if (indexTag)
        indexTag->text = Join(tagContents);
    if (appearing)
        Pop();
}

void CommandIndexTag::ResetTag() {
    tagContents.clear();
}

void CommandIndexTag::HideTag() {
    tagContents.clear();
    if (indexTag)
        indexTag->text.clear();
    engine::Tween::KillAll(&GetObject());
    GetObject().transform.localScale = {1, 1, 1};
    GetObject().SetActive(false);
}

void CommandIndexTag::Pop() {
    auto& self = GetObject();
    engine::Tween::KillAll(&self);
    self.transform.localScale = {1, 1, 1};
    engine::TweenScale(self, POP_SCALE, POP_SECONDS * 0.5f).Ease(engine::Ease::OutQuad);
    engine::TweenScale(self, 1.0f, POP_SECONDS * 0.5f).Delay(POP_SECONDS * 0.5f).Ease(engine::Ease::InQuad);
}

} // namespace brellow
