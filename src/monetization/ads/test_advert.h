#pragma once
// The desktop test network's advert, drawn full-screen over everything: marked as a test, with the
// kind of advert, a countdown and its bar, a Skip button while it runs (no reward) and a Close button
// once it is over. It draws whatever the test network has on screen and answers the player's close.
// It sits on the ads canvas, which the title scene brings and keeps for the run; a later copy goes.
#include "engine/ui/graphic.h"
#include "foundation/util/registered_controller.h"

namespace brellow {

class TestAdvert : public RegisteredController<TestAdvert> {
    COMPONENT(TestAdvert, RegisteredController<TestAdvert>)
public:
    engine::Ref<engine::Object> panel, closeButton, skipButton;
    engine::Ref<engine::ui::Label> format, countdown;
    engine::Ref<engine::ui::Image> timeBar;
    FIELDS(panel, closeButton, skipButton, format, countdown, timeBar)

    void OnClickClose();
    void OnClickSkip();
    OPERATIONS(OnClickClose, OnClickSkip)

    void Awake() override;
    void Update() override;
    void OnDestroy() override { ClearInstance(); }

protected:
    void Register() override;

private:
    void Close();
    int shownSecond_ = -1;
};

} // namespace brellow
