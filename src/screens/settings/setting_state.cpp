/*
 * Runs the settings screen and the panels opened from it: account, sound switches, language,
 * rating, feedback and gift code. What the game connects from outside, such as sign-in or opening
 * links, is reached through function slots that may be empty, so they are tested before being
 * called. Panels are spawned at the scene root and live apart from the screen. Changes of account
 * or language are broadcast as OnDataChange, which the open screen answers by redrawing its
 * account button. The screen and its panels each hold a `closing_` flag that is cleared on enable
 * and makes their buttons ignore taps once closing has begun.
 */
#include "screens/settings/setting_state.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "engine/ui/state_machine.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/bus/message_manager.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/services.h"
#include "monetization/classify/player_classify_controller.h"
#include "platform/preferences.h"
#include "screens/common/popups/panel_motion.h"
#include "screens/common/popups/popups.h"
#include "screens/settings/settings_services.h"
#include "services/backend/firebase_service_controller.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace brellow {

namespace {
void SetShown(const engine::Ref<engine::Object>& object, bool shown) {
    if (auto* o = object.Get())
        o->SetActive(shown);
}

// With no sign-in check connected the player counts as signed out.
bool SignedIn() {
    auto& is = Settings().isLoggedIn;
    return is && is();
}

std::string Words(const std::string& key, const std::string& english) {
    auto* words = engine::Localization::Current();
    return words ? words->Get(key, english) : english;
}

void OpenLink(const std::string& url) {
    if (auto& open = Popups().openUrl)
        open(url);
    else
        engine::LogInfoF("no link opener is connected for {}", url);
}

void SendDataChange() {
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(Message(KivMessageType::OnDataChange));
}

// The state machine sits on the parent of the state's object, so a state without a parent has none
// and cannot switch screens.
engine::ui::StateMachine* MachineOf(engine::Object& state) {
    auto* parent = state.parent();
    return parent ? parent->GetComponent<engine::ui::StateMachine>() : nullptr;
}

// Plays the panel's "Disappear" and destroys it once the motion has run.
void CloseAndDestroy(engine::Component& panel) {
    KitPanelMotion::Disappear(panel.GetObject());
    KitPanelMotion::DestroyAfter(panel.GetObject(), KitPanelMotion::CLOSE_WAIT);
}
} // namespace

// The copy gets no parent, so it stays when the screen that opened it is left. It is switched on
// explicitly because the template may be inactive. A null template is logged and gives null, which
// callers must expect.
engine::Object* SpawnAtRoot(engine::Object* panelTemplate) {
    if (!panelTemplate) {
        engine::LogInfo("settings: this hotel has no such panel");
        return nullptr;
    }
    return engine::Engine::Get().Instantiate(*panelTemplate, nullptr,
                                             [](engine::Object& copy) { copy.SetActive(true); });
}

// --- the version

std::string SettingState::BuiltInVersion() {
    return FirebaseServiceController::BuiltInBuildVersion();
}

// Without a backend there is nothing to compare with, and the answer is false.
bool SettingState::HasNewerVersion() {
    auto* backend = FirebaseServiceController::Instance();
    return backend && IsNewerVersion(BuiltInVersion(), backend->GetVersion());
}

std::string SettingState::FeedbackMail() {
    auto& s = Settings();
    FeedbackFields fields;
    fields.mail = Popups().feedbackMail;
    // Values set in the settings services win; the backend's device id and the built-in version
    // fill in when those are empty.
    fields.deviceId = s.deviceId.empty() ? FirebaseServiceController::Connections().deviceId : s.deviceId;
    fields.userId = s.userId ? s.userId() : FirebaseServiceController::NOT_SIGNED_IN;
    fields.model = s.deviceModel;
    fields.version = s.appVersion.empty() ? BuiltInVersion() : s.appVersion;
    auto* classes = PlayerClassifyController::Instance();
    fields.playerClass = classes ? classes->GetPlayerClassifyLevel() : 0;
    return SettingsMailUrl(fields);
}

// --- opening and leaving

void SettingState::OnEnable() {
    // The same screen object can be enabled again after closing, so the lock from the last visit
    // has to be lifted or its buttons would stay dead.
    closing_ = false;
    ShowAccount();
    ShowSwitches();
    KitPanelMotion::Play(openClip);
    KitPanelMotion::Appear(GetObject());
    SetShown(newVerNoti, HasNewerVersion());
    // Paired with GiveBack in OnDisable, as the subscription below is with its removal; keep both
    // pairs matched when changing either method.
    barTurn_.Take("EmptyState");
    auto* levels = LevelDataController::Instance();
    SetShown(giftCodeBtn, levels && GiftCodeShown(levels->GetCurrentTotalPassedLevel()));
    if (auto* bus = MessageManager::Instance())
        bus->AddSubcriber(KivMessageType::OnDataChange, this);
}

void SettingState::OnDisable() {
    barTurn_.GiveBack();
    if (auto* bus = MessageManager::Instance())
        bus->RemoveSubcriber(KivMessageType::OnDataChange, this);
}

// A language change sends this message too, so the account button's text is also rewritten in the
// new language.
void SettingState::Handle(const Message& message) {
    if (message.type == KivMessageType::OnDataChange)
        ShowAccount();
}

// Without a button the method stops before touching the icons. The text goes to a label on the
// button's first child, so the order of children in the scene matters.
void SettingState::ShowAccount() {
    auto* button = logBtn.Get();
    if (!button)
        return;
    const bool in = SignedIn();
    button->SetSprite(in ? logOutSprite : logInSprite);
    SetShown(logInIcon, !in);
    SetShown(logOutIcon, in);
    auto& object = button->GetObject();
    if (object.children().empty())
        return;
    if (auto* label = object.children().front()->GetComponent<engine::ui::Label>())
        label->SetText(in ? Words("sign_out", "Sign Out") : Words("save_progress", "Save Progress"));
}

// With no audio controller all three switches read as on. Each on/off pair is set from one value,
// so its two objects are never both shown.
void SettingState::ShowSwitches() {
    auto* audio = AudioController::Instance();
    const bool music = !audio || audio->Music();
    const bool sfx = !audio || audio->SFX();
    const bool vibration = !audio || audio->Vibration();
    SetShown(stateMusicOn, music);
    SetShown(stateMusicOff, !music);
    SetShown(stateSfxOn, sfx);
    SetShown(stateSfxOff, !sfx);
    SetShown(stateVibrationOn, vibration);
    SetShown(stateVibrationOff, !vibration);
}

// --- the switches

void SettingState::ChangeMusic() {
    // The redraw reads the values back from the controller instead of assuming the flip, so the
    // switch shows what is really set. The other two switches work the same way.
    if (auto* audio = AudioController::Instance())
        audio->SetMusic(!audio->Music());
    ShowSwitches();
}

void SettingState::ChangeSfx() {
    if (auto* audio = AudioController::Instance())
        audio->SetSFX(!audio->SFX());
    ShowSwitches();
}

void SettingState::ChangeVibration() {
    if (auto* audio = AudioController::Instance())
        audio->SetVibration(!audio->Vibration());
    ShowSwitches();
}

// --- the buttons

void SettingState::LeaveNow() {
    // Leaves at once, with no closing motion; Close is the path that plays the motion first.
    if (auto* machine = MachineOf(GetObject()))
        machine->EnterState(0);
}

void SettingState::OnClickLogBtn() {
    if (closing_)
        return;
    // Set before the panel is spawned, so a second tap cannot open another one. The sign-in state
    // at the moment of the tap decides between the two panels.
    closing_ = true;
    SpawnAtRoot(SignedIn() ? logoutPrefab.Get() : loginPrefab.Get());
    LeaveNow();
}

void SettingState::OnClickLanguageBtn() {
    if (closing_)
        return;
    if (auto* copy = SpawnAtRoot(languagePanel.Get())) {
        copy->transform.localPosition = {0, 0, 0};
        copy->transform.localRotation = 0;
    }
}

void SettingState::OnClickRateBtn() {
    if (closing_)
        return;
    auto* backend = FirebaseServiceController::Instance();
    const bool good = backend && backend->ShouldShowGoodRate();
    // The special rating panel needs both the backend's consent and a prefab of its own; otherwise
    // the ordinary one opens.
    SpawnAtRoot(good && goodRatePrefab.Get() ? goodRatePrefab.Get() : ratePrefab.Get());
}

void SettingState::OnClickContactBtn() {
    if (closing_)
        return;
    OpenLink(FeedbackMail());
}

void SettingState::OnClickVersionBtn() {
    if (closing_)
        return;
    OpenLink(StorePageUrl());
}

void SettingState::OnClickGiftCode() {
    if (closing_)
        return;
    // The screen's own prefab comes first, then the connected opener; only when both are lacking
    // is the tap just logged.
    if (giftCodePanelPrefab.Get())
        SpawnAtRoot(giftCodePanelPrefab.Get());
    else if (auto& open = Settings().openGiftCodePanel)
        open();
    else
        engine::LogInfo("settings: the gift-code panel is not in the game yet");
}

void SettingState::OnClickCloseBtn() {
    if (closing_)
        return;
    // The lock must be set before the coroutine starts, because the screen stays up for
    // CLOSE_DELAY and its buttons could still be tapped.
    closing_ = true;
    StartAsync(Close());
}

engine::Async<> SettingState::Close() {
    KitPanelMotion::Disappear(GetObject());
    co_await engine::RealSeconds(CLOSE_DELAY);
    LeaveNow();
}

// --- the language panel

std::vector<std::string> LanguagePanel::GameLanguagesCopy() {
    return GameLanguages();
}

// Accepts only names the game offers, and returns true only once the language is switched and
// stored. A refused name leaves the stored choice as it was.
bool ChooseLanguage(const std::string& language) {
    auto* words = engine::Localization::Current();
    const auto& offered = GameLanguages();
    if (!words || std::find(offered.begin(), offered.end(), language) == offered.end()) {
        engine::LogWarningF("the game has no language named \"{}\"", language);
        return false;
    }
    const auto loaded = words->Languages();
    if (std::find(loaded.begin(), loaded.end(), language) == loaded.end())
        words->SetTable(language, {}); // no texts yet: every key shows its English text
    if (!words->SetLanguage(language))
        return false;
    Preferences().SetString(LANGUAGE_KEY, language);
    return true;
}

// Goes through ChooseLanguage, so a stored name that is no longer offered is refused with a
// warning and the current language stays.
void RestoreLanguage() {
    const std::string kept = Preferences().GetString(LANGUAGE_KEY);
    if (!kept.empty())
        ChooseLanguage(kept);
}

void LanguagePanel::OnEnable() {
    closing_ = false;
    KitPanelMotion::Appear(GetObject());
    KitPanelMotion::Play(openClip);
    // Rebuilt at each opening. Row i belongs to languages[i], and extra entries in the longer list
    // are ignored; the toggle is expected on the row's first child.
    items.clear();
    for (size_t i = 0; i < toggles.size() && i < languages.size(); ++i) {
        auto* row = toggles[i].Get();
        if (!row || row->children().empty())
            continue;
        if (auto* toggle = row->children().front()->GetComponent<engine::ui::Toggle>())
            items[languages[i]] = toggle;
    }
    InitPanel();
}

void LanguagePanel::InitPanel() {
    auto* words = engine::Localization::Current();
    const std::string current = words ? words->Language() : "English";
    for (auto& [language, toggle] : items)
        if (auto* t = toggle.Get())
            t->SetIsOnWithoutNotify(language == current);
}

void LanguagePanel::OnClickChangeLanguage(const std::string& language) {
    if (closing_)
        return;
    // Listeners are told only of a real change, but the rows are redrawn either way, so a toggle
    // tapped for a refused language goes back off.
    if (ChooseLanguage(language))
        SendDataChange();
    InitPanel();
}

void LanguagePanel::OnClickClose() {
    if (closing_)
        return;
    closing_ = true;
    CloseAndDestroy(*this);
}

// --- the sign-in and sign-out panels

void SaveProgressPanel::OnEnable() {
    closing_ = false;
    KitPanelMotion::Appear(GetObject());
    KitPanelMotion::Play(openClip);
    // Shown only when an Apple sign-in is connected.
    if (auto* apple = appleSignInBtn.Get())
        apple->SetActive(static_cast<bool>(Settings().loginApple));
}

void SaveProgressPanel::OnClickSignIn() {
    if (closing_)
        return;
    if (auto& login = Settings().loginSocial)
        login();
    else
        engine::LogInfo("settings: no sign-in is connected");
    // OnClickClose sets the lock itself and returns early if it is already set, so the sign-in and
    // sign-out handlers must not set it before calling.
    OnClickClose();
}

void SaveProgressPanel::OnClickAppleSignIn() {
    if (closing_)
        return;
    // With nothing connected the panel stays open, unlike OnClickSignIn, which closes it in either
    // case.
    auto& login = Settings().loginApple;
    if (!login)
        return;
    login();
    OnClickClose();
}

void SaveProgressPanel::OnClickSignOut() {
    if (closing_)
        return;
    if (auto& out = Settings().logOut)
        out();
    // Sent after the sign-out call, so listeners that check the account do so once it has been
    // made.
    SendDataChange();
    OnClickClose();
}

void SaveProgressPanel::OnClickClose() {
    if (closing_)
        return;
    closing_ = true;
    CloseAndDestroy(*this);
}

// --- the version label

void VersionText::Start() {
    // Shows the version built into the game, not the one the backend reports; an object without a
    // label is left alone.
    if (auto* label = GetObject().GetComponent<engine::ui::Label>())
        label->SetText("Ver " + SettingState::BuiltInVersion());
}

} // namespace brellow
