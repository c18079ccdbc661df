/*
 * Drives the account overlay and answers for the signed-in state of both login providers. A login
 * controller opens the overlay, then reports through ShowStatus, which makes it closable; Update
 * watches for the closing tap or timeout and calls CloseOverlay, which either hands out the
 * first-login reward or reloads the latest hotel. The opening_ counter ties each delayed wait to
 * the opening that started it. Update also compares the signed-in state with the last one
 * announced, so no login or logout path has to send the message itself.
 */
#include "services/account/account_transaction_controller.h"

#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "foundation/bus/message_manager.h"
#include "foundation/scene/scene_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "services/account/account_links.h"
#include "services/account/apple_sign_in_controller.h"
#include "services/account/facebook_controller.h"
#include "services/backend/firebase_service_controller.h"

#include <fmt/format.h>
#include <string_view>

namespace brellow {
namespace {
// The overlay's own messages in the player's language; any other text (a service's error) as it is.
std::string Shown(const std::string& text) {
    struct Known {
        const char* english;
        const char* key;
    };
    // Matched by the whole text, so a message whose English wording differs by one character falls
    // through and is shown untranslated.
    static const Known kKnown[] = {
        {"Processing", "account_processing"},
        {FacebookController::LOGIN_FAILED, "account_login_failed"},
        {FacebookController::FIRST_LOGIN, "account_first_login"},
        {"Logged in successfull", "account_first_login"},
        {FacebookController::WELCOME_BACK, "account_welcome_back"},
        {"Logged in successfully", "account_signed_in"},
        {AppleSignInController::LOGIN_FAILED, "account_apple_failed"},
        {AppleSignInController::COMPARE_FAILED, "account_apple_failed"},
        {"Sign in with Apple isn't offered on this device.", "account_apple_unavailable"},
        {FirebaseServiceController::DATA_SAVED, "account_data_saved"},
        {FirebaseServiceController::NO_DATABASE, "account_no_database"},
        {FirebaseServiceController::CLOUD_NOT_A_RECORD, "account_cloud_unreadable"},
        {FirebaseServiceController::SIGN_IN_CANCELLED, "account_sign_in_cancelled"},
    };
    // Messages that lead a service's own words: the lead in the player's language, the rest as it is.
    static const Known kLeads[] = {
        {FirebaseServiceController::DATABASE_ERROR, "account_database_error"},
        {FirebaseServiceController::SIGN_IN_ERROR, "account_sign_in_error"},
    };
    // Without a localization the text comes back unchanged from each of the paths below.
    auto* words = engine::Localization::Current();
    for (const auto& k : kKnown)
        if (text == k.english)
            return words ? words->Get(k.key, text) : text;
    for (const auto& k : kLeads) {
        const std::string_view lead = k.english;
        // For a text made of the lead followed by "timeout", the translated template receives
        // "timeout" as {0}. A key without a translation falls back to the lead plus {0}, which
        // rebuilds the original text.
        if (words && text.starts_with(lead))
            return engine::FormatText(words->Get(k.key, std::string(lead) + "{0}"),
                                      {text.substr(lead.size())});
    }
    return text;
}
} // namespace

void AccountTransactionController::Register() {
    if (auto* p = panel.Get())
        p->SetActive(false);
    // Taken as the starting point, so the first Update doesn't announce a player who was already
    // signed in as a change.
    signedIn_ = IsLoggedIn();
}

// The fields keep the text as it was passed in, while the labels get the translated form.
void AccountTransactionController::SetTexts(const std::string& newTitle, const std::string& newDetail) {
    title = newTitle;
    detail = newDetail;
    if (auto* t = transactionStatus.Get())
        t->SetText(Shown(title));
    if (auto* d = detailStatus.Get())
        d->SetText(Shown(detail));
}

void AccountTransactionController::OpenTransactionOverlay() {
    SetTexts("Processing", "");
    StopAllRoutines(); // a closing one from an earlier opening
    if (auto* p = panel.Get())
        p->SetActive(true);
    if (auto* a = animator.Get())
        a->Play("Appear", true);
    isOverlayActive = true;
    // Keeps the overlay from closing on taps until BecomeClosable or ShowStatus releases it.
    closer.Hold();
    // The wait remembers its own number. Opened as 1, closed (2) and opened again (3), the first
    // wait finds 3 after its 15 s and leaves the newer opening alone.
    StartAsync(BecomeClosable(++opening_));
}

engine::Async<> AccountTransactionController::BecomeClosable(int opening) {
    co_await engine::RealSeconds(CLOSABLE_AFTER);
    if (opening != opening_ || !isOverlayActive)
        co_return; // closed, or opened again since: that opening has its own wait
    closer.MakeClosable(static_cast<float>(engine::GameTime().time));
}

void AccountTransactionController::ShowStatus(const std::string& tittle, const std::string& message) {
    // The message is translated before the hint is appended, because with the hint attached it
    // would no longer equal an entry of the table.
    SetTexts(tittle, Shown(message) + DoubleTapHint());
    // Ends the wait early: a status can be dismissed without sitting out the 15 s. The panel's
    // visibility is left to OpenTransactionOverlay.
    closer.MakeClosable(static_cast<float>(engine::GameTime().time));
}

void AccountTransactionController::Update() {
    // Polled each frame because the state can change in several places, such as a revoked Apple
    // credential that only deletes a preference.
    if (const bool in = IsLoggedIn(); in != signedIn_) {
        signedIn_ = in;
        if (auto* bus = MessageManager::Instance())
            bus->SendMessage(Message(KivMessageType::OnDataChange));
    }
    if (isOverlayActive && closer.ShouldClose(static_cast<float>(engine::GameTime().time),
                                              engine::Engine::Get().input().PointerDownThisFrame()))
        CloseOverlay();
}

void AccountTransactionController::CloseOverlay() {
    closer.Hold();
    isOverlayActive = false;
    // Closing counts as well, so a BecomeClosable still waiting finds a different number and ends.
    ++opening_;
    if (isFirstTimeLoggedIn) {
        // Given once: a later sign-in that fails must not find the flag still set.
        isFirstTimeLoggedIn = false;
        if (auto& spawn = Accounts().spawnReward)
            spawn(LoginReward());
        else
            engine::LogError("no reward panel is connected for the first-login reward");
    } else {
        LoadLatestScene();
    }
    // With a "Disappear" state the panel must stay active until the animation has played;
    // otherwise it is switched off at once.
    if (auto* a = animator.Get(); a && a->HasState("Disappear")) {
        a->Play("Disappear", true);
        StartRoutine(HideAfterDisappear());
    } else if (auto* p = panel.Get()) {
        p->SetActive(false);
    }
}

engine::Routine AccountTransactionController::HideAfterDisappear() {
    auto* a = animator.Get();
    co_await engine::RealSeconds(a ? a->StateLength("Disappear") : 0);
    // The overlay may have been opened again during the animation, and must then stay visible.
    if (!isOverlayActive)
        if (auto* p = panel.Get())
            p->SetActive(false);
}

Pack AccountTransactionController::LoginReward() {
    Pack pack;
    pack.id = LOGIN_REWARD_ID;
    pack.gem = LOGIN_REWARD_GEMS;
    return pack;
}

bool AccountTransactionController::IsLoggedIn() {
    auto* social = Accounts().social;
    return (social && social->IsLoggedIn()) || AppleSignInController::IsLoggedIn();
}

void AccountTransactionController::LogOut() {
    auto* social = Accounts().social;
    if (social && social->IsLoggedIn()) {
        // The controller's logout is preferred because it signs the backend out too; the bare
        // social logout is for when no controller exists.
        if (auto* facebook = FacebookController::Instance())
            facebook->LogOutFacebook();
        else
            social->LogOut();
    }
    // Not an else: both providers can be signed in at once, and IsLoggedIn stays true until both
    // are out.
    if (AppleSignInController::IsLoggedIn())
        AppleSignInController::LogOut();
    if (auto* backend = FirebaseServiceController::Instance())
        backend->firebaseUser.reset();
}

void AccountTransactionController::LoadLatestScene() {
    auto* levels = LevelDataController::Instance();
    if (!levels) {
        engine::LogError("the latest hotel can't be loaded: there is no level table");
        return;
    }
    // The table's current level is replaced by the latest one, so a level picked earlier no longer
    // decides which hotel loads.
    levels->latestPassLevel = nullptr;
    levels->currentLevel = levels->GetLatestLevel();
    if (!levels->currentLevel) {
        engine::LogError("the latest hotel can't be loaded: there is no latest level");
        return;
    }
    if (auto& show = Accounts().showLobbySideUi)
        show();
    // The scene name comes from the chapter: a latest level in chapter 3 loads "Hotel_3".
    if (auto* scenes = SceneController::Instance())
        scenes->LoadScene(fmt::format("Hotel_{}", levels->currentLevel->chapter), true, true, true);
}

} // namespace brellow
