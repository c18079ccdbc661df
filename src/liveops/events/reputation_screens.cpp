/*
 * Drives the reputation event's popups and the desktop share sheet. The event panel and the
 * warning look the EventProgress record up by id through Record whenever they need it. Timed steps
 * run as coroutines, and a closing_ flag in each popup lets only the first closing click through.
 * The currency bar is shared with other screens, so HideBar reports whether it was changed and
 * BarBack undoes that once. A waiting star passes from StartLater through Reward and the reward
 * panel to Collected, which records it, saves, and ends the event when no star is left.
 */
#include "liveops/events/reputation_screens.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "engine/ui/rect_transform.h"
#include "foundation/save/data_controller.h"
#include "foundation/util/utils.h"
#include "liveops/events/event_rules.h"
#include "platform/video.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popups/panel_motion.h"
#include "screens/common/reward/reward_panel.h"

namespace brellow {

namespace {
// Without a current localization the fallback is shown itself; with one, it is handed on for Get
// to use.
std::string Words(const std::string& key, const std::string& fallback) {
    auto* words = engine::Localization::Current();
    return words ? words->Get(key, fallback) : fallback;
}
void ShowObj(const engine::Ref<engine::Object>& o, bool shown) {
    if (auto* obj = o.Get())
        obj->SetActive(shown);
}
void ShowAt(const std::vector<engine::Ref<engine::Object>>& list, size_t i, bool shown) {
    if (i < list.size())
        ShowObj(list[i], shown);
}
// Null when there is no events controller or the id has no record, so callers test it. They fetch
// it anew after a wait instead of keeping the pointer across a co_await.
EventProgress* Record(int id) {
    auto* events = EventsController::Instance();
    return events ? events->GetEventProgressById(id) : nullptr;
}
// With no animator set, the popup's own object is animated instead.
void Appear(const engine::Ref<engine::Object>& animator, engine::Object& self) {
    KitPanelMotion::Appear(animator ? *animator.Get() : self);
}
void Disappear(const engine::Ref<engine::Object>& animator, engine::Object& self) {
    KitPanelMotion::Disappear(animator ? *animator.Get() : self);
}
// The result goes into the caller's barHidden_, so that a screen which found no bar doesn't later
// return it to a previous state it never left.
bool HideBar() {
    auto* bar = CurrencyState::Instance();
    if (bar)
        bar->ChangeState("EmptyState", true);
    return bar != nullptr;
}
// The flag is cleared before the bar is touched. Both closing and OnDestroy come here, and a
// second ReturnToPreviousState would undo a state that belongs to another screen.
void BarBack(bool& hidden) {
    if (!std::exchange(hidden, false))
        return;
    if (auto* bar = CurrencyState::Instance())
        bar->ReturnToPreviousState();
}
// Puts `mover` over `target` (siblings on the panel's canvas) and shows it.
void MoveOnto(const engine::Ref<engine::Object>& mover, const engine::Ref<engine::Object>& target) {
    auto* m = mover.Get();
    auto* t = target.Get();
    auto* from = t ? t->GetComponent<engine::ui::RectTransform>() : nullptr;
    auto* to = m ? m->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (!from || !to)
        return;
    // The anchors are copied along with the position because anchoredPosition is measured from
    // them; the same offset under other anchors would land elsewhere.
    to->anchorMin = from->anchorMin;
    to->anchorMax = from->anchorMax;
    to->anchoredPosition = from->anchoredPosition;
    m->SetActive(true);
}
} // namespace

// --- the event panel

void ReputationEventPanel::InitPanel(ReputationEvent* controller, int id) {
    // Both are stored before the record is looked up, since StartLater reads them after
    // START_DELAY. InitPanel must therefore be called before that delay ends, or no star is handed
    // out for the intended event.
    reputationController = controller;
    eventId = id;
    auto* e = Record(id);
    if (!e)
        return;
    if (auto* bar = progressBar.Get())
        bar->fillAmount = events::PanelBarFill(e->progress);
    for (size_t i = 0; i < stars.size(); ++i)
        ShowObj(stars[i], events::PanelStarLit(*e, static_cast<int>(i)));
    // The two effects stay off until Reward moves them onto a star.
    ShowObj(highLightParticle, false);
    ShowObj(starAnim, false);
}

void ReputationEventPanel::OnEnable() {
    Appear(animator, GetObject());
    for (auto& box : rewardBoxes)
        ShowObj(box, false);
}

void ReputationEventPanel::Start() {
    StartAsync(StartLater());
}

void ReputationEventPanel::OnDestroy() {
    GiveBarBack();
}

void ReputationEventPanel::GiveBarBack() {
    BarBack(barHidden_);
}

engine::Async<> ReputationEventPanel::StartLater() {
    // The short wait leaves the creator time to call InitPanel before the id and controller are
    // used.
    co_await engine::RealSeconds(START_DELAY);
    barHidden_ = HideBar();
    UpdateRewardProgress();
    StartRoutine(CountDown());
    auto* e = Record(eventId);
    auto* controller = reputationController.Get();
    if (!e || !controller)
        co_return;
    // Star numbers count from 1, so 0 means that nothing is waiting.
    if (int star = events::RewardToHandOut(*e, controller->maxMileStone); star > 0)
        ReceiveReward(star);
}

void ReputationEventPanel::UpdateRewardProgress() {
    auto* e = Record(eventId);
    if (!e)
        return;
    for (size_t k = 0; k < rewardBtns.size(); ++k)
        ShowObj(rewardBtns[k], events::RewardBoxShown(*e, static_cast<int>(k)));
    for (size_t k = 0; k < highlights.size(); ++k)
        ShowObj(highlights[k], events::RewardBoxGlows(*e, static_cast<int>(k)));
    // A star lights once its reward was collected.
    for (size_t i = 0; i < stars.size(); ++i)
        ShowObj(stars[i], events::PanelStarLit(*e, static_cast<int>(i)));
}

void ReputationEventPanel::ReceiveReward(int rewardIndex) {
    StartAsync(Reward(rewardIndex));
}

engine::Async<> ReputationEventPanel::Reward(int r) {
    // Turns a star number into a list index: star 3 gives 2. The max keeps 0 or a negative number
    // at index 0, where the cast would otherwise wrap to a huge value.
    const size_t at = static_cast<size_t>(std::max(1, r) - 1);
    co_await engine::RealSeconds(STAR_BURST);
    if (at < stars.size())
        MoveOnto(starAnim, stars[at]);
    co_await engine::RealSeconds(STAR_GLOW);
    if (at < stars.size())
        MoveOnto(highLightParticle, stars[at]);
    co_await engine::RealSeconds(REWARD_AFTER);
    // The controller is fetched only after the three waits, because it may have gone in the
    // meantime.
    auto* controller = reputationController.Get();
    const Pack* pack = controller ? controller->RewardOfStar(r) : nullptr;
    // Without a pack nothing is added to rewardProgress, so the star isn't counted as collected.
    if (!pack) {
        engine::LogErrorF("events: star {} of event {} has no reward pack", r, eventId);
        co_return;
    }
    // The reward panel keeps this callback for later, and the event panel may be destroyed first.
    // The weak reference then comes back empty and Collected isn't run.
    engine::Ref<ReputationEventPanel> self = this;
    RewardPanel::SpawnDefault(
        *pack, true,
        [self, r] {
            if (auto* me = self.Get())
                me->Collected(r);
        },
        true, false, "default", 2);
}

void ReputationEventPanel::Collected(int r) {
    auto* e = Record(eventId);
    auto* controller = reputationController.Get();
    if (!e || !controller)
        return;
    // A star is listed at most once, even if its reward is reported again. It is listed before the
    // refresh and the save below, which both have to see it.
    if (!events::IsCollected(*e, r))
        e->rewardProgress.push_back(r);
    ShowObj(starAnim, false);
    ShowObj(highLightParticle, false);
    UpdateRewardProgress();
    if (auto* data = DataController::Instance(); data && data->HasGameData())
        data->SaveData();
    // While stars are still to be collected the panel stays open; the last one ends the event,
    // updates the lobby's button and closes the panel.
    if (!events::AllRewardsCollected(*e, controller->maxMileStone))
        return;
    controller->EndEvent(eventId);
    if (auto& update = EventLinks().updateReputationButton)
        update(false);
    OnClickCloseBtn();
}

engine::Routine ReputationEventPanel::CountDown() {
    // The word is looked up once, before the loop, and reused on each pass.
    const std::string ended = Words("ended", "Ended");
    for (;;) {
        auto* e = Record(eventId);
        // The time left is worked out from the clock on each pass, not counted down, so a late
        // pass brings no lasting error. A missing record counts as 0 left: the label is set one
        // last time and the routine ends.
        const double left = e ? events::EndOf(*e) - Utils::Now() : 0;
        if (auto* label = countDown.Get())
            label->SetText(events::PanelCountdownText(left, ended));
        if (left <= 0)
            co_return;
        co_await engine::GameSeconds(1);
    }
}

void ReputationEventPanel::OnClickCloseBtn() {
    // Close and Play share this flag, so whichever is pressed first wins and the other does
    // nothing. It is never cleared, as the panel is on its way to being destroyed.
    if (std::exchange(closing_, true))
        return;
    StartAsync(CloseLater(false));
}

void ReputationEventPanel::OnClickPlay() {
    if (std::exchange(closing_, true))
        return;
    StartAsync(CloseLater(true));
}

engine::Async<> ReputationEventPanel::CloseLater(bool play) {
    // The bar comes back as the panel starts to disappear; the call from OnDestroy then finds the
    // flag cleared.
    GiveBarBack();
    Disappear(animator, GetObject());
    // Both ways last 0.25 s in all: Close waits 0.25 s, while Play waits 0.2 s, presses the
    // lobby's button and waits another 0.05 s before the panel is destroyed.
    co_await engine::RealSeconds(play ? PLAY_WAIT : CLOSE_WAIT);
    if (play) {
        if (auto& press = EventLinks().pressLobbyPlay)
            press();
        co_await engine::RealSeconds(PLAY_AFTER);
    }
    engine::Engine::Get().Destroy(&GetObject());
}

void ReputationEventPanel::OnClickTutorial() {
    SpawnEventPopup(tutorialPrefab, false);
}

void ReputationEventPanel::OnClickRewardBox(int id) {
    // A negative id is turned away before the cast would make it huge; one past the end is dropped
    // by ShowAt.
    if (id >= 0)
        ShowAt(rewardBoxes, static_cast<size_t>(id), true);
}

// --- the end screen

void ReputationEndEvent::InitPanel(int reached) {
    // InitStars reads this value after its first wait, so it has to be set before then for the
    // right number of stars to light.
    milestone = reached;
    if (auto* label = description.Get())
        label->SetText(
            events::IsWinningEnd(milestone)
                ? Words("reputation_win", "Congratulations! The world has recognize your hotel as one "
                                          "of the best around the globe. Great job!")
                : Words("reputation_lose", "Nice try. Your hotel was recognized by many. Not as the "
                                           "best, but people still like it."));
    // All stars and glows start hidden, and InitStars shows the earned ones one by one.
    for (auto& s : stars)
        ShowObj(s, false);
    for (auto& h : highlights)
        ShowObj(h, false);
}

void ReputationEndEvent::OnEnable() {
    Appear(animator, GetObject());
}

void ReputationEndEvent::Start() {
    barHidden_ = HideBar();
    StartAsync(InitStars());
}

void ReputationEndEvent::OnDestroy() {
    BarBack(barHidden_);
}

engine::Async<> ReputationEndEvent::InitStars() {
    co_await engine::RealSeconds(FIRST_STAR);
    // With two of three stars earned, the first star shows at 0.35 s and its glow at 0.55 s, the
    // second at 0.65 s and 0.85 s. The third pass only waits.
    const int shown = events::StarsCounted(milestone, static_cast<int>(stars.size()));
    for (size_t i = 0; i < stars.size(); ++i) {
        if (static_cast<int>(i) < shown)
            ShowObj(stars[i], true);
        co_await engine::RealSeconds(STAR_EVERY);
        if (static_cast<int>(i) < shown)
            ShowAt(highlights, i, true);
        co_await engine::RealSeconds(GLOW_EVERY);
    }
}

void ReputationEndEvent::OnClickShare() {
    auto* events = EventsController::Instance();
    // closing_ is only read here. Setting it would make the Close call in the share's callback
    // return at once.
    if (closing_ || !events)
        return;
    // The button goes away so that a second share can't be started while the first is pending.
    ShowObj(shareBtn, false);
    engine::Ref<ReputationEndEvent> self = this;
    events->ShareToFacebook(Words("reputation_share_title", "Reputation to uphold - Can you reach the star?"),
                            Words("reputation_share_content",
                                  "What would you do if you owned your Brellow Hotels? Are you ready "
                                  "to be renowned across the world?"),
                            SHARE_LINK, true, [self] {
                                if (auto* me = self.Get())
                                    me->Close(true);
                            });
}

void ReputationEndEvent::OnClickClose() {
    Close(false);
}

void ReputationEndEvent::Close(bool shared) {
    // A share's answer and the close button can both arrive here; only the first is animated and
    // logged.
    if (std::exchange(closing_, true))
        return;
    Disappear(animator, GetObject());
    LogEventAnalytics(shared ? "ere_share_result" : "ere_close_result");
    BarBack(barHidden_);
    KitPanelMotion::DestroyAfter(GetObject(), CLOSE_WAIT);
}

// --- the warning

ReputationConfirmEvent* ReputationConfirmEvent::Spawn(const std::string& root,
                                                      std::function<void()> confirm) {
    auto& engine = engine::Engine::Get();
    const engine::Object* original = engine.templates().FindRoot(root);
    if (!original) {
        engine::LogErrorF("there is no event warning \"{}\"; the level is given up", root);
        // With no warning to show, the action runs at once, so a missing template doesn't keep the
        // player in the level.
        if (confirm)
            confirm();
        return nullptr;
    }
    // The action is known before the warning wakes: it may run at once.
    auto* copy = engine.Instantiate(*original, nullptr, [&confirm](engine::Object& made) {
        if (auto* warning = made.GetComponent<ReputationConfirmEvent>())
            warning->onConfirm = std::move(confirm);
    });
    // The popup returned may already have run its action and asked to be destroyed, when its
    // OnEnable found no running event.
    return copy ? copy->GetComponent<ReputationConfirmEvent>() : nullptr;
}

void ReputationConfirmEvent::OnEnable() {
    auto& links = EventLinks();
    // Hotel 1 is assumed when nobody has connected the openHotel link.
    const int hotel = links.openHotel ? links.openHotel() : 1;
    auto* e = Record(events::EventIdOf(hotel));
    // With no record, or an event already done, there is nothing to warn about. closing_ turns the
    // buttons off, the action runs straight away and the popup goes without appearing.
    if (!e || e->isDone) {
        closing_ = true;
        // onConfirm is emptied before the call, so the action can't run twice.
        if (auto action = std::exchange(onConfirm, nullptr))
            action();
        engine::Engine::Get().Destroy(&GetObject());
        return;
    }
    const int earned = events::StarsCounted(e->milestone);
    for (size_t i = 0; i < stars.size(); ++i)
        ShowObj(stars[i], static_cast<int>(i) < earned);
    // The sprites are indexed by the number of stars, not by star: with 2 earned, stars 0 and 1
    // are shown and rewardSprite[2] is used. A count outside the list leaves the picture as it is.
    if (auto* image = reward.Get(); image && static_cast<size_t>(earned) < rewardSprite.size())
        image->SetSprite(rewardSprite[static_cast<size_t>(earned)]);
    if (auto* bar = progressBar.Get())
        bar->fillAmount = events::ConfirmBarFill(e->progress);
    Appear(animator, GetObject());
}

void ReputationConfirmEvent::OnClickConfirm() {
    if (std::exchange(closing_, true))
        return;
    StartAsync(ConfirmLater());
}

engine::Async<> ReputationConfirmEvent::ConfirmLater() {
    Disappear(animator, GetObject());
    LogEventAnalytics("ere_cancel_keep");
    // The popup gets 0.2 s to disappear before the action runs, and is destroyed 0.05 s after it.
    co_await engine::RealSeconds(CONFIRM_WAIT);
    if (auto action = std::exchange(onConfirm, nullptr))
        action();
    co_await engine::RealSeconds(CONFIRM_AFTER);
    engine::Engine::Get().Destroy(&GetObject());
}

void ReputationConfirmEvent::OnClickCancel() {
    if (std::exchange(closing_, true))
        return;
    // onConfirm is left uncalled and goes with the popup, so the level carries on.
    Disappear(animator, GetObject());
    KitPanelMotion::DestroyAfter(GetObject(), CANCEL_WAIT);
}

// --- the share sheet

std::function<void(platform::ShareResult)>& ShareSheet::Answerer() {
    // One function serves every sheet and outlives them; it is returned by reference so that it
    // can be assigned.
    static std::function<void(platform::ShareResult)> answer;
    return answer;
}

void ShareSheet::Register() {
    ShowObj(panel, false);
}

void ShareSheet::Show(const platform::ShareRequest& request) {
    if (auto* l = subject.Get())
        l->SetText(request.subject);
    if (auto* l = text.Get())
        l->SetText(request.text);
    if (auto* l = link.Get())
        l->SetText(request.url);
    // Becomes true only when the file was decoded and there is a picture view to hold it. In every
    // other case the noPicture object is shown, and the sheet still opens.
    bool hasPicture = false;
    if (request.image) {
        auto decoded = platform::DecodeImageFile(*request.image);
        if (!decoded)
            engine::LogWarningF("share: the picture {} can't be shown: {}", request.image->string(),
                                decoded.error());
        else if (auto* p = picture.Get()) {
            p->SetImage(*decoded);
            hasPicture = true;
        }
    }
    if (auto* p = picture.Get())
        p->GetObject().SetActive(hasPicture);
    ShowObj(noPicture, !hasPicture);
    // The panel is shown last, once its texts and picture are in place.
    ShowObj(panel, true);
}

void ShareSheet::Answer(platform::ShareResult result) {
    // The sheet is hidden before the answer goes out, so an answerer that opens it again isn't
    // undone by this line.
    ShowObj(panel, false);
    if (auto& answer = Answerer())
        answer(result);
}

void ShareSheet::OnClickShare() {
    Answer(platform::ShareResult::Shared);
}

void ShareSheet::OnClickCancel() {
    Answer(platform::ShareResult::Cancelled);
}

} // namespace brellow
