#pragma once
#include "engine/core/object.h"
#include "foundation/tables/pack.h"

#include <string>

namespace brellow {

// A development gallery of the common panels: each button copies one template, with sample packs for
// the reward panel. Playtest reaches it through the scene "PopupGallery".
class PopupShowcase : public engine::Component {
    COMPONENT(PopupShowcase, engine::Component)
public:
    // Shows the whole currency bar, so that rewards have somewhere to fly.
    void Start() override;
    void ShowReward(int sample);
    // By the root name of its template ("ConfirmPopup").
    void ShowPopup(std::string templateName);
    void ShowMessage();
    OPERATIONS(ShowReward, ShowPopup, ShowMessage)

    // The sample packs, by number: 0 gems and coins, 1 five rewards with the box, 2 hearts and boosts with
    // the video offer, 3 a skin, 4 nothing at all.
    static Pack SamplePack(int sample);
};

} // namespace brellow
