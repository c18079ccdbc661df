#pragma once
// The gift-code popup, copied from its template by the settings screen and destroyed when it closes.
// The player types a code and redeems it at the game's server: while the answer is awaited an overlay
// blocks the popup, for 15 s of real time at most; a refusal shows the server's text and a retry
// button, an accepted code closes the popup and hands its pack to the reward panel. After every answer
// the lobby rechecks the subscription, which a gift can grant.
//
// An answer may come after the popup has closed (the overlay has gone and the player left): an
// accepted gift is still handed to the reward panel, a refusal is only logged. The answer's handlers
// hold the popup weakly and never touch it once it has gone.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "foundation/tables/pack.h"
#include "screens/common/popup/popup_animation.h"

#include <functional>
#include <string>

namespace brellow {

// What the popup reaches above its layer through; app/ connects it. Empty ones do nothing.
struct GiftServices {
    // The lobby's subscribe button follows the player's subscription.
    std::function<void()> checkForSubscription;
    // Hands a gift's pack to the player (the reward panel); empty: the game's reward panel.
    std::function<void(const Pack&)> spawnReward;
};
GiftServices& Gifts();
void ResetGiftServices();

class GiftCodePanel : public engine::Component {
    COMPONENT(GiftCodePanel, engine::Component)
public:
    static constexpr const char* TEMPLATE = "gift_code";
    static constexpr double BLOCK_SECONDS = 15; // real seconds the overlay waits for an answer
    static constexpr float CLOSE_DELAY = 0.25f; // real seconds from "Disappear" to the end
    static constexpr int REWARD_SKIN = 2;
    static constexpr float WOBBLE_DEGREES = 10, WOBBLE_TIME = 0.4f; // the overlay's ticket rocks

    engine::Ref<engine::ui::InputField> inputField;
    engine::Ref<engine::Object> redeemBtn, retryBtn;
    engine::Ref<engine::Object> failPanel;
    engine::Ref<engine::ui::Label> failMessage;
    engine::Ref<engine::Object> blockPanel;
    engine::Ref<PopupAnimation> anim;
    engine::Ref<engine::Object> rewardPanelPrefab; // none: the game's reward panel
    engine::Ref<engine::Object> spinner;           // rocks on the overlay while it shows
    FIELDS(inputField, redeemBtn, retryBtn, failPanel, failMessage, blockPanel, anim, rewardPanelPrefab,
           spinner)

    // A copy of the game's gift-code popup at the scene root; none (logged) without the template.
    static GiftCodePanel* Spawn();

    void OnClickRedeem();
    void OnClickRetry();
    void OnClickClose();
    OPERATIONS(OnClickRedeem, OnClickRetry, OnClickClose)

    bool closing() const { return closing_; }

    void OnEnable() override;

private:
    // The answer's handlers: static, as the popup may be gone when the answer comes.
    static void OnSuccess(engine::Ref<GiftCodePanel> panel, const Pack& pack);
    static void OnFailure(engine::Ref<GiftCodePanel> panel, const std::string& message);
    // What the panel shows for a failure's message.
    static std::string FailureText(const std::string& message);
    static void GiveReward(const Pack& pack, engine::Object* rewardTemplate);
    engine::Routine BlockWhileWaiting();
    engine::Async<> DestroyLater();
    void SetBlocked(bool blocked);

    bool closing_ = false;
    engine::RoutineId waiting_{};
};

} // namespace brellow
