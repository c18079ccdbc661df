/*
 * Carries a typed code to the server and its pack to the reward panel. OnClickRedeem blocks the
 * popup, starts the time limit and sends the code; OnSuccess or OnFailure takes the answer.
 * SetBlocked keeps the overlay, the rocking ticket and the time limit in step. Once OnClickClose
 * has set closing_, the buttons do nothing and an answer treats the popup as gone, even while it
 * is still disappearing.
 */
#include "liveops/gifts/gift_code_panel.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "engine/tween/tween.h"
#include "screens/common/reward/reward_panel.h"
#include "services/api/api_controller.h"

namespace brellow {

namespace {
GiftServices gGifts;

void SetShown(const engine::Ref<engine::Object>& object, bool shown) {
    if (auto* o = object.Get())
        o->SetActive(shown);
}

void CheckSubscription() {
    if (auto& check = Gifts().checkForSubscription)
        check();
}
} // namespace

// One set of links shared by the whole game; assigning to the result connects them.
GiftServices& Gifts() {
    return gGifts;
}

void ResetGiftServices() {
    gGifts = {};
}

GiftCodePanel* GiftCodePanel::Spawn() {
    auto& engine = engine::Engine::Get();
    // The template is recognised by its component, not by its name; TEMPLATE serves only the log.
    // The first root that has the component is used.
    for (const auto& root : engine.templates().roots())
        if (root->GetComponent<GiftCodePanel>()) {
            // The copy is switched on here, so it shows even if its template is kept inactive.
            auto* copy = engine.Instantiate(*root, nullptr, [](engine::Object& o) { o.SetActive(true); });
            return copy ? copy->GetComponent<GiftCodePanel>() : nullptr;
        }
    engine::LogErrorF("there is no gift-code popup template \"{}\"", TEMPLATE);
    return nullptr;
}

void GiftCodePanel::OnEnable() {
    closing_ = false;
    SetShown(failPanel, false);
    SetShown(retryBtn, false);
    SetShown(redeemBtn, true);
    SetBlocked(false);
    if (auto* a = anim.Get())
        a->Appear();
}

void GiftCodePanel::SetBlocked(bool blocked) {
    SetShown(blockPanel, blocked);
    if (auto* ticket = spinner.Get()) {
        // The rocking loops without end, so the old tween has to be stopped before a new one
        // starts or the ticket is set straight.
        engine::Tween::KillAll(ticket);
        // The ticket starts at -10 degrees and the tween takes it to 10, so it rocks evenly about
        // upright.
        ticket->transform.localRotation = blocked ? -WOBBLE_DEGREES : 0;
        if (blocked)
            engine::TweenRotation(*ticket, WOBBLE_DEGREES, WOBBLE_TIME)
                .Ease(engine::Ease::EaseInOut)
                .Loop(-1, true)
                .Realtime();
    }
    // Unblocking also stops the time limit. Left running, it could lift the overlay of a later
    // request too early.
    if (!blocked && waiting_.value) {
        StopRoutine(waiting_);
        waiting_ = {};
    }
}

void GiftCodePanel::OnClickRedeem() {
    if (closing_)
        return;
    auto* field = inputField.Get();
    const std::string code = field ? field->text : std::string();
    if (field)
        field->EndEdit();
    engine::Ref<GiftCodePanel> self = this;
    // Clears any earlier time limit first. SetBlocked(true) doesn't touch waiting_, so the id
    // would be overwritten below and the old routine could no longer be stopped.
    SetBlocked(false);
    SetBlocked(true);
    waiting_ = StartRoutine(BlockWhileWaiting());
    auto* api = APIController::Instance();
    if (!api) {
        engine::LogWarning("Error : there is no server client for gift codes");
        // Takes the same path as a server's refusal, which lifts the overlay set above and offers
        // a retry.
        OnFailure(self, APIController::SERVER_ERROR);
        return;
    }
    api->RedeemGiftCode(
        code, [self](const Pack& pack) { OnSuccess(self, pack); },
        [self](const std::string& message) { OnFailure(self, message); });
}

engine::Routine GiftCodePanel::BlockWhileWaiting() {
    co_await engine::RealSeconds(BLOCK_SECONDS);
    // The id is cleared first, or SetBlocked would stop the very routine that is calling it. The
    // request itself isn't withdrawn, so its answer can still arrive after the overlay has gone.
    waiting_ = {};
    SetBlocked(false);
}

void GiftCodePanel::OnSuccess(engine::Ref<GiftCodePanel> panel, const Pack& pack) {
    engine::Object* rewardTemplate = nullptr;
    if (auto* me = panel.Get(); me && !me->closing_) {
        me->SetBlocked(false);
        // The template is read while the popup is known to exist; GiveReward then needs nothing
        // from the popup.
        rewardTemplate = me->rewardPanelPrefab.Get();
        me->OnClickClose();
    } else {
        engine::LogInfoF(
            "a gift code was accepted after its popup closed; the gift \"{}\" is given all the same",
            pack.id);
    }
    GiveReward(pack, rewardTemplate);
    CheckSubscription();
}

// The game's own failure text in the player's language; the server's and the connection's as they come.
std::string GiftCodePanel::FailureText(const std::string& message) {
    auto* words = engine::Localization::Current();
    // Only a message exactly equal to SERVER_ERROR is translated, with the message itself as the
    // fallback.
    if (words && message == APIController::SERVER_ERROR)
        return words->Get("gift_code_server_error", message);
    return message;
}

void GiftCodePanel::OnFailure(engine::Ref<GiftCodePanel> panel, const std::string& message) {
    if (auto* me = panel.Get(); me && !me->closing_) {
        me->SetBlocked(false);
        SetShown(me->failPanel, true);
        if (auto* label = me->failMessage.Get())
            label->SetText(FailureText(message));
        // Retry takes the place of Redeem, so the player has to pass through OnClickRetry before
        // sending another code.
        SetShown(me->redeemBtn, false);
        SetShown(me->retryBtn, true);
    } else {
        engine::LogInfoF("a gift code was refused after its popup closed: {}", message);
    }
    CheckSubscription();
}

void GiftCodePanel::GiveReward(const Pack& pack, engine::Object* rewardTemplate) {
    // A template without a RewardPanel component is treated like no template at all.
    if (auto* panel = rewardTemplate ? rewardTemplate->GetComponent<RewardPanel>() : nullptr)
        panel->Spawn(pack, true, {}, true, false, "default", REWARD_SKIN);
    else
        RewardPanel::SpawnDefault(pack, true, {}, true, false, "default", REWARD_SKIN);
}

void GiftCodePanel::OnClickRetry() {
    if (closing_)
        return;
    // Nothing is sent here: the popup goes back to its first state with an empty field.
    SetShown(failPanel, false);
    SetShown(redeemBtn, true);
    SetShown(retryBtn, false);
    if (auto* field = inputField.Get())
        field->SetText("");
}

void GiftCodePanel::OnClickClose() {
    if (closing_)
        return;
    // Set before the animation starts, so a second click can't start another DestroyLater.
    closing_ = true;
    if (auto* a = anim.Get())
        a->Disappear();
    StartAsync(DestroyLater());
}

engine::Async<> GiftCodePanel::DestroyLater() {
    co_await engine::RealSeconds(CLOSE_DELAY);
    engine::Engine::Get().Destroy(&GetObject());
}

} // namespace brellow
