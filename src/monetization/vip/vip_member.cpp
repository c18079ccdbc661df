/*
 * Runs the VIP offer from one stored number, the sale's start time. CheckVipSaleOff reads it,
 * decides whether a sale runs and stores a new start when a cycle is over. VipMemberData turns it
 * into a per-frame timeCountDown, which VipIcon polls for its badge. VipMember makes the same
 * check each time it is enabled, then picks the buttons and the pack to match. A purchase goes
 * through BuyComplete to the grant, the reward panel, the bus message and the save.
 */
#include "monetization/vip/vip_member.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/show.h"
#include "engine/text/localization.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/iap_pack_controller.h"
#include "foundation/tables/skin_data.h"
#include "foundation/util/utils.h"
#include "monetization/store/purchase_grant.h"
#include "platform/preferences.h"
#include "screens/common/popup/popup_animation.h"
#include "screens/common/popups/popups.h"
#include "screens/common/reward/reward_panel.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <utility>

namespace brellow {

using engine::Show;

namespace {

// Without a current localization the fallback is returned, so labels never depend on one being
// loaded.
std::string Text(const std::string& key, const std::string& fallback) {
    auto* words = engine::Localization::Current();
    return words ? words->Get(key, fallback) : fallback;
}

// A bonus as plain text: 10 is "10", 2.5 is "2.5".
std::string StatText(float value) {
    return fmt::format("{}", value);
}

struct StatLine {
    const char* unit;
    const char* key;
    const char* fallback;
};
// Indexed by the stat's position in an outfit's arrStat, so the order here must match that table.
// Each unit also closes the colour tag ShowSkin opens: a first stat of 10 gives "+10% " in green,
// then "movespeed".
constexpr StatLine STAT_LINES[] = {
    {"% </color>", "info_skin_1", "movespeed"},
    {"% </color>", "info_skin_2", "work time"},
    {"% </color>", "info_skin_3", "coin bonus"},
    {"s </color>", "info_skin_4", "green time bonus"},
};

} // namespace

// --- the sale clock

VipSaleCheck CheckVipSale(double now, double start) {
    // Both comparisons are strict. At exactly 172800 seconds the sale is over, and at exactly
    // 604800 no new one starts yet; 604801 gives {true, true}. Between the two bounds both flags
    // are false.
    if (now - start > VIP_DELTA_TIME_SALE)
        return {true, true};
    return {now - start < VIP_TIME_SALE_OFF, false};
}

double VipSaleStart() {
    const std::string text = Preferences().GetString(VIP_SALE_START_KEY, "0");
    double start = 0;
    // The whole text has to be one finite number: "12x" stops short of the end, and "inf" parses
    // but fails isfinite. Either gives 0, which CheckVipSale treats as a sale begun at time 0, so
    // a new one starts once the clock reads above 604800.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), start);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(start)) {
        engine::LogWarningF("the VIP sale's start \"{}\" doesn't read; a new sale starts", text);
        return 0;
    }
    return start;
}

// Not a plain query: the first call after a cycle has run out begins the next sale and writes its
// start.
bool CheckVipSaleOff() {
    const double now = Utils::Now();
    const VipSaleCheck check = CheckVipSale(now, VipSaleStart());
    // The default format writes the shortest text that reads back as the same double, so
    // VipSaleStart returns exactly this moment.
    if (check.restarted)
        Preferences().SetString(VIP_SALE_START_KEY, fmt::format("{}", now));
    return check.sale;
}

std::string FormatVipSaleLeft(double left) {
    // The fraction is dropped and a negative remainder becomes 0. 90061.8 turns into 90061, shown
    // as "01d:01h:01m:01s"; FormatVipBadge shows the same time as "25:01:01".
    const long long s = std::max(0LL, static_cast<long long>(left));
    return fmt::format("{:02}d:{:02}h:{:02}m:{:02}s", s / 86400, s / 3600 % 24, s / 60 % 60, s % 60);
}

std::string FormatVipBadge(double left) {
    const long long s = std::max(0LL, static_cast<long long>(left));
    return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

// The clock routine starts only when a sale is running at this moment; otherwise timeCountDown
// keeps its 0 and the badges hide.
void VipMemberData::Register() {
    if (CheckSaleOff())
        StartRoutine(CountDown());
}

engine::Routine VipMemberData::CountDown() {
    // Read once, after CheckSaleOff has stored any new start, and reused for each frame of this
    // sale.
    const double start = VipSaleStart();
    for (;;) {
        const double left = VipSaleLeft(Utils::Now(), start);
        if (left <= 0) {
            timeCountDown = 0;
            CheckSaleOff();
            co_return;
        }
        timeCountDown = left;
        co_await engine::NextFrame();
    }
}

// --- the popup

void VipMember::OnEnable() {
    // Enabling clears the follow-up callback, so SetInSelectPlay has to be called after the popup
    // is enabled. Resetting closing_ lets a popup that was closed before be closed again.
    evtInSelectPlay = {};
    closing_ = false;
    if (auto* m = motion.Get())
        m->Appear();
    ShowSkin();
    CheckSaleOff();
}

void VipMember::OnDisable() {
    if (auto* holder = popupHolder.Get())
        engine::Engine::Get().Destroy(holder);
    popupHolder = {};
    StopAllRoutines();
}

// Every stat row is hidden first and only rows with a positive stat come back, so an early return
// or an outfit with few stats leaves no stale rows. The name key counts from 1: indexSkin 2 reads
// "nameSkinCharacter_3".
void VipMember::ShowSkin() {
    for (auto& line : TextInfo)
        if (auto* l = line.Get())
            l->GetObject().SetActive(false);
    if (auto* name = txtNameSkin.Get())
        name->SetText(Text("nameSkinCharacter_" + std::to_string(indexSkin + 1), "Valentine Uniform"));
    auto* skins = SkinDataController::Instance();
    if (!skins) {
        engine::LogWarning("VIP offer: there is no outfit table to show");
        return;
    }
    const auto& table = skins->skinData.arrSkin;
    // The negative test has to come before the cast to size_t below, which would turn -1 into a
    // huge index.
    if (indexSkin < 0 || indexSkin >= static_cast<int>(table.size())) {
        engine::LogWarningF("VIP offer: the outfit table has no outfit {}", indexSkin);
        return;
    }
    const auto& stats = table[static_cast<size_t>(indexSkin)].arrStat;
    for (size_t i = 0; i < stats.size() && i < TextInfo.size(); ++i) {
        auto* line = TextInfo[i].Get();
        if (!line)
            continue;
        line->GetObject().SetActive(stats[i] > 0);
        if (i < std::size(STAT_LINES))
            line->SetText("<color=#00ff00ff>+" + StatText(stats[i]) + STAT_LINES[i].unit +
                          Text(STAT_LINES[i].key, STAT_LINES[i].fallback));
    }
}

void VipMember::CheckSaleOff() {
    // Only the countdown: a sale that ends while the popup closes must not stop its closing.
    if (auto running = std::exchange(countDown_, {}))
        StopRoutine(running);
    typePack = CheckVipSaleOff() ? TypePack::SALE : TypePack::DEFAULT;
    const bool sale = typePack == TypePack::SALE;
    // Started after the check above, because CountDown reads the stored start and that check may
    // just have replaced it.
    if (sale)
        countDown_ = StartRoutine(CountDown());
    Show(ImageSale, sale);
    Show(ItemCountDownSaleOff, sale);
    Show(buttonBuySale, sale);
    Show(buttonBuy, !sale);
    const std::string id(sale ? Constant::idPackVipmemberSale : Constant::idPackVipmember);
    const auto* catalogue = IAPPackController::Instance();
    const Pack* found = catalogue ? catalogue->GetPackById(id) : nullptr;
    if (found)
        pack = *found;
    else {
        // The pack is emptied but keeps the wanted id, so no contents from an earlier price remain
        // in it.
        engine::LogErrorF("VIP offer: the pack catalogue has no \"{}\"", id);
        pack = {};
        pack.id = id;
    }
}

engine::Routine VipMember::CountDown() {
    const double start = VipSaleStart();
    for (;;) {
        const double left = VipSaleLeft(Utils::Now(), start);
        // At zero left CheckVipSale also says the sale is over, so this call swaps the sale button
        // and pack for the normal ones.
        if (left <= 0) {
            CheckSaleOff();
            co_return;
        }
        if (auto* l = TextTime.Get())
            l->SetText(FormatVipSaleLeft(left));
        co_await engine::NextFrame();
    }
}

// Grants first, then shows the rewards; the popup stays up until onClose runs. With no save loaded
// it returns before touching anything.
void VipMember::BuyComplete() {
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData()) {
        engine::LogError("VIP offer: bought before the save has loaded; the start-up collector grants it");
        return;
    }
    // The membership, the outfit and the running upgrades made due, in the purchase's own save.
    GrantVipMembership(*data);
    // The reward panel may outlive this popup, so the callback holds a Ref and does nothing once
    // the popup is gone.
    engine::Ref<VipMember> self = this;
    auto onClose = [self] {
        auto* popup = self.Get();
        if (!popup)
            return;
        // Taken out before the popup is hidden and run last: the callback may open this popup
        // again, and OnEnable would clear a callback still stored here.
        auto after = std::move(popup->evtInSelectPlay);
        popup->evtInSelectPlay = {};
        popup->GetObject().SetActive(false);
        if (after)
            after();
    };
    auto* templ = rewardPanel.Get();
    auto* panel = templ ? templ->GetComponent<RewardPanel>() : nullptr;
    // The popup's own panel is preferred, then the default one. If neither can be shown, onClose
    // runs at once so the popup still closes and the follow-up still happens.
    if (panel)
        panel->Spawn(pack, true, onClose, true, false, "default", VIP_SKIN);
    else if (!RewardPanel::SpawnDefault(pack, true, onClose, true, false, "default", VIP_SKIN))
        onClose();
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(Message(KivMessageType::OnBuyIAP));
    data->SaveData();
}

void VipMember::OnClickClose() {
    if (closing_)
        return;
    auto* templ = confirmPanelPrefab.Get();
    if (!templ) {
        Close();
        return;
    }
    engine::Ref<VipMember> self = this;
    engine::Object* copy =
        engine::Engine::Get().Instantiate(*templ, nullptr, [](engine::Object& o) { o.SetActive(true); });
    // Closing waits for the confirm button. A copy without a ConfirmPanelController could never
    // confirm, so the popup then closes directly.
    if (auto* confirm = copy ? copy->GetComponent<ConfirmPanelController>() : nullptr)
        confirm->onConfirm.AddListener([self] {
            if (auto* popup = self.Get())
                popup->Close();
        });
    else
        Close();
}

void VipMember::Close() {
    // Checked here as well as in OnClickClose, since a confirmation can arrive after closing has
    // begun; a second pass would replay the animation.
    if (closing_)
        return;
    closing_ = true;
    if (auto* m = motion.Get())
        m->Disappear();
    StartAsync(Hide());
}

engine::Async<> VipMember::Hide() {
    co_await engine::RealSeconds(CLOSE_DELAY);
    GetObject().SetActive(false);
}

// --- the badge

void VipIcon::OnEnable() {
    Show(tagVipIcon, true);
    StartRoutine(CountDown());
}

engine::Routine VipIcon::CountDown() {
    for (;;) {
        auto* clock = VipMemberData::Instance();
        const double left = clock ? clock->timeCountDown : 0;
        // A missing clock counts as no time left. The badge and the label's parent box are hidden
        // and the routine ends, so the badge returns only when this component is enabled again.
        if (left <= 0) {
            Show(tagVipIcon, false);
            if (auto* text = textCountDownVip.Get())
                if (auto* box = text->GetObject().parent())
                    box->SetActive(false);
            co_return;
        }
        if (auto* text = textCountDownVip.Get())
            text->SetText(FormatVipBadge(left));
        co_await engine::NextFrame();
    }
}

} // namespace brellow
