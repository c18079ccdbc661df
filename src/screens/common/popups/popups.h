#pragma once
// The small popups that several screens copy from templates at the scene root; each copy destroys
// itself when it closes, and a button that closes one acts once however often it is pressed.
// - MessagePopup: a short text bubble at a world point, gone after 1.25 s or at a tap.
// - ConfirmPanelController: a yes/no question; yes runs the caller's `onConfirm`.
// - RatePanel: rate the game in the store, or send feedback by mail.
// - SimplePanel: a plain notice closed by its button, which waits a second before it listens.
#include "engine/anim/animator.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "engine/ui/graphic.h"

#include <functional>
#include <glm/glm.hpp>
#include <string>

namespace brellow {

// What the popups reach outside the game through; app/ connects them. Empty ones do nothing.
struct PopupServices {
    std::function<bool(const std::string& url)> openUrl;
    std::string deviceModel = "desktop";
    // This build's own version, as the feedback mail reports it; empty: the built-in version text.
    std::string appVersion;
    std::string feedbackMail = "feedback@brellow-hotels.example";
    // The game's pages on the web: its store page, the subscribe page and the privacy policy.
    std::string storePage = "https://play.google.com/store/apps/details?id=com.lumetra.brellow.restaurant";
    std::string subscribePage = "https://brellow-hotels.example/subscribe";
    std::string privacyPage = "https://brellow-hotels.example/privacy";
};
PopupServices& Popups();
void ResetPopupServices();

// The game's store page and the feedback mail of the rating popup.
std::string StorePageUrl();
std::string FeedbackMailUrl(const std::string& mail, const std::string& deviceId, const std::string& model,
                            const std::string& version);

class MessagePopup : public engine::Component {
    COMPONENT(MessagePopup, engine::Component)
public:
    static constexpr double LIFETIME = 1.25; // real seconds
    static constexpr double TAP_GUARD = 0.4; // game seconds before a tap closes it
    engine::Ref<engine::ui::Label> text;
    engine::Ref<engine::Object> bubble; // placed over the world point
    FIELDS(text, bubble)

    float timeStamp = 0;

    // Called on the template: a copy at the scene root, over the world point `position`.
    void Spawn(glm::vec3 position, const std::string& message);
    // Spawn on the game's template; false (logged) when there is none.
    static bool SpawnDefault(glm::vec3 position, const std::string& message);
    void Init(const std::string& message);

    void OnEnable() override;
    void Update() override;

private:
    engine::Async<> DestroyLater();
    bool closing_ = false;
};

class ConfirmPanelController : public engine::Component {
    COMPONENT(ConfirmPanelController, engine::Component)
public:
    engine::Event onConfirm;
    std::string openClip;
    FIELDS(onConfirm, openClip)

    void OnEnable() override;
    void OnClickConfirm();
    void OnClickCancel();
    OPERATIONS(OnClickConfirm, OnClickCancel)

private:
    void Close();
    bool closing_ = false;
};

class RatePanel : public engine::Component {
    COMPONENT(RatePanel, engine::Component)
public:
    static constexpr const char* RATE_US = "rate_us";
    std::string openClip;
    FIELDS(openClip)

    void OnEnable() override;
    void OnDestroy() override; // gives the top bar back when it goes before it closed
    void OnClickRate();
    void OnClickContact();
    void OnClickClose();
    OPERATIONS(OnClickRate, OnClickContact, OnClickClose)

private:
    bool closing_ = false;
    bool barHidden_ = false; // hid the top bar and owes it back
};

class SimplePanel : public engine::Component {
    COMPONENT(SimplePanel, engine::Component)
public:
    static constexpr double CLOSE_GUARD = 1;   // game seconds before the button listens
    static constexpr double TEXT_DELAY = 0.25; // real seconds before the custom text is written
    std::string descriptionText;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::ui::Label> description;
    bool hasCustomTexts = true;
    std::string openClip;
    FIELDS(descriptionText, animator, description, hasCustomTexts, openClip)

    float timeStamp = 0;

    void OnEnable() override;
    void OnDestroy() override; // gives the top bar back when it goes before it closed
    void OnClickClose();
    OPERATIONS(OnClickClose)

private:
    engine::Async<> WriteText();
    bool hidTopBar_ = false;
    bool barReturned_ = false;
    bool closing_ = false;
};

} // namespace brellow
