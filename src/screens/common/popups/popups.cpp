/*
 * Runs four kinds of short-lived popup and the links they open. Each starts its motion in OnEnable
 * and ends in Destroy, at once or after KitPanelMotion::CLOSE_WAIT, with closing_ letting the
 * first way out win. RatePanel and SimplePanel also hide the top bar and give it back once, from
 * the close button or OnDestroy, whichever comes first. Links leave through the single
 * PopupServices object behind Popups(), whose openUrl has to be set before a button can open
 * anything.
 */
#include "screens/common/popups/popups.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "foundation/util/services.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popups/panel_motion.h"
#include "services/backend/firebase_service_controller.h"

#include <fmt/format.h>
#include <utility>

namespace brellow {
namespace {

PopupServices& Links() {
    static PopupServices services;
    return services;
}

// Spaces and the characters a mail address treats as its own, written as %XX.
std::string Escape(const std::string& text) {
    std::string out;
    // Each byte is taken as unsigned: isalnum has no defined result for most negative values, and
    // two hex digits need a value of 0 to 255. A space becomes %20, and a two-byte UTF-8 letter
    // becomes two %XX groups.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.')
            out.push_back(static_cast<char>(c));
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

void Open(const std::string& url) {
    if (auto& open = Links().openUrl)
        open(url);
    else
        engine::LogInfoF("no link opener is connected for {}", url);
}

void HideTopBar() {
    if (auto* bar = CurrencyState::Instance())
        bar->ChangeState("", true);
}

void ReturnTopBar() {
    if (auto* bar = CurrencyState::Instance())
        bar->ReturnToPreviousState();
}

double GameNow() {
    return engine::GameTime().time;
}

} // namespace

PopupServices& Popups() {
    return Links();
}

void ResetPopupServices() {
    Links() = {};
}

std::string StorePageUrl() {
    return Links().storePage;
}

std::string FeedbackMailUrl(const std::string& mail, const std::string& deviceId, const std::string& model,
                            const std::string& version) {
    // The three device values are escaped, while the fixed text is already in URL form: id d1,
    // model "Pad 7" and version 1.4 end the subject with d1_Pad%207_1.4.
    return "mailto:" + mail + "?subject=BrellowRestaurant%20Feedback_id__" + Escape(deviceId) + "_" +
           Escape(model) + "_" + Escape(version) + "&body=Your%20Feedback%20here:";
}

// --- message

void MessagePopup::Spawn(glm::vec3 position, const std::string& message) {
    auto& engine = engine::Engine::Get();
    engine::Object* copy =
        engine.Instantiate(GetObject(), nullptr, [](engine::Object& o) { o.SetActive(true); });
    auto* popup = copy ? copy->GetComponent<MessagePopup>() : nullptr;
    if (!popup)
        return;
    if (auto* b = popup->bubble.Get()) {
        auto* canvas = copy->GetComponent<engine::ui::Canvas>();
        auto* rt = b->GetComponent<engine::ui::RectTransform>();
        if (canvas && rt)
            rt->anchoredPosition = engine::ui::WorldToCanvas(glm::vec2(position), *canvas);
    } else {
        copy->SetPosition(position);
    }
    popup->Init(message);
}

bool MessagePopup::SpawnDefault(glm::vec3 position, const std::string& message) {
    const engine::Object* t = engine::Engine::Get().templates().FindRoot("MessagePopup");
    auto* popup = t ? t->GetComponent<MessagePopup>() : nullptr;
    if (!popup) {
        engine::LogErrorF("there is no message popup template to say \"{}\"", message);
        return false;
    }
    popup->Spawn(position, message);
    return true;
}

void MessagePopup::Init(const std::string& message) {
    if (auto* l = text.Get())
        l->SetText(message);
}

void MessagePopup::OnEnable() {
    KitPanelMotion::Appear(GetObject());
    timeStamp = static_cast<float>(GameNow());
    StartAsync(DestroyLater());
}

engine::Async<> MessagePopup::DestroyLater() {
    co_await engine::RealSeconds(LIFETIME);
    // Update may have closed the bubble first, and closing_ keeps Destroy to one call. The wait
    // runs on real time, so the bubble also ends while the game is paused.
    if (!closing_) {
        closing_ = true;
        engine::Engine::Get().Destroy(&GetObject());
    }
}

void MessagePopup::Update() {
    if (closing_ || !engine::Engine::Get().input().PointerDownThisFrame())
        return;
    // Keeps the press that brought the bubble up from closing it: a tap after 0.3 game seconds is
    // ignored, one after 0.5 closes it.
    if (GameNow() - timeStamp > TAP_GUARD) {
        timeStamp = static_cast<float>(GameNow());
        closing_ = true;
        engine::Engine::Get().Destroy(&GetObject());
    }
}

// --- confirm

void ConfirmPanelController::OnEnable() {
    KitPanelMotion::Appear(GetObject());
    KitPanelMotion::Play(openClip);
}

void ConfirmPanelController::Close() {
    // Callers set closing_ first, as nothing here stops a second run. CLOSE_WAIT of 0.25 s leaves
    // the 0.2 s fade time to finish.
    KitPanelMotion::Disappear(GetObject());
    KitPanelMotion::DestroyAfter(GetObject(), KitPanelMotion::CLOSE_WAIT);
}

void ConfirmPanelController::OnClickConfirm() {
    if (closing_)
        return;
    // Set before Invoke, so a listener that leads back here can't confirm twice.
    closing_ = true;
    onConfirm.Invoke();
    Close();
}

void ConfirmPanelController::OnClickCancel() {
    if (closing_)
        return;
    closing_ = true;
    Close();
}

// --- rating

void RatePanel::OnEnable() {
    KitPanelMotion::Appear(GetObject());
    KitPanelMotion::Play(openClip);
    if (!barHidden_) {
        barHidden_ = true;
        HideTopBar();
    }
}

void RatePanel::OnDestroy() {
    // The exchange clears the debt as it reads it, so after OnClickClose has returned the bar this
    // does nothing.
    if (std::exchange(barHidden_, false))
        ReturnTopBar();
}

void RatePanel::OnClickRate() {
    if (closing_)
        return;
    Preferences().SetInt(RATE_US, 1);
    Open(StorePageUrl());
    // OnClickClose sets closing_ itself; setting it above would make this call return at once and
    // leave the panel open.
    OnClickClose();
}

void RatePanel::OnClickContact() {
    if (closing_)
        return;
    const auto& backend = FirebaseServiceController::Connections();
    // The version of this build, not the newest one the backend announces.
    const std::string version =
        Popups().appVersion.empty() ? FirebaseServiceController::BuiltInBuildVersion() : Popups().appVersion;
    Open(FeedbackMailUrl(Popups().feedbackMail, backend.deviceId, Popups().deviceModel, version));
    OnClickClose();
}

void RatePanel::OnClickClose() {
    if (closing_)
        return;
    closing_ = true;
    KitPanelMotion::Disappear(GetObject());
    if (std::exchange(barHidden_, false))
        ReturnTopBar();
    KitPanelMotion::DestroyAfter(GetObject(), KitPanelMotion::CLOSE_WAIT);
}

// --- simple

void SimplePanel::OnEnable() {
    if (auto* a = animator.Get())
        a->Play("Appear", true);
    KitPanelMotion::Appear(GetObject());
    KitPanelMotion::Play(openClip);
    timeStamp = static_cast<float>(GameNow());
    StartAsync(WriteText());
    if (!hidTopBar_) {
        hidTopBar_ = true;
        HideTopBar();
    }
}

engine::Async<> SimplePanel::WriteText() {
    co_await engine::RealSeconds(TEXT_DELAY);
    // Read after the wait, so whoever made the panel has 0.25 s to set the text or switch it off.
    if (hasCustomTexts)
        if (auto* l = description.Get())
            l->SetText(descriptionText);
}

void SimplePanel::OnClickClose() {
    // An early press returns before closing_ is set, so a later one still works: 0.9 game seconds
    // is too soon, 1.1 is not.
    if (closing_ || GameNow() - timeStamp < CLOSE_GUARD)
        return;
    closing_ = true;
    if (auto* a = animator.Get())
        a->Play("Disappear", true);
    KitPanelMotion::Disappear(GetObject());
    // Testing hidTopBar_ first means barReturned_ is set only when a bar was hidden; OnDestroy
    // then finds it set and leaves the bar alone.
    if (hidTopBar_ && !std::exchange(barReturned_, true))
        ReturnTopBar();
    KitPanelMotion::DestroyAfter(GetObject(), KitPanelMotion::CLOSE_WAIT);
}

void SimplePanel::OnDestroy() {
    if (hidTopBar_ && !std::exchange(barReturned_, true))
        ReturnTopBar();
}

} // namespace brellow
