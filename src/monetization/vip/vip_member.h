#pragma once
// The VIP membership's offer. Once bought, item upgrades are delivered at once, the VIP staff outfit
// (skin 2) is the player's and the membership pack's contents are granted. The offer runs on a weekly
// cycle: a sale price for two days, then the normal price until seven days have passed since the
// sale began, when the next check starts another sale.
//
// - VipMemberData: the game's one sale clock (is a sale running, how long it has left).
// - VipMember: the offer popup, the currency bar's `popUpVipMember`.
// - VipIcon: the sale badge with its countdown on the VIP buttons.
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "foundation/tables/pack.h"
#include "foundation/util/registered_controller.h"
#include "screens/common/popup/popup_animation.h"

#include <functional>
#include <string>
#include <vector>

namespace brellow {

inline constexpr double VIP_DELTA_TIME_SALE = 604800; // one cycle: from a sale's start to the next
inline constexpr double VIP_TIME_SALE_OFF = 172800;   // how long a sale lasts
inline constexpr const char* VIP_SALE_START_KEY = "TimeStartSale_VipMember";

// One sale check at `now` for a sale begun at `start`: a new sale starts (and `start` becomes `now`)
// once more than a cycle has passed; otherwise a sale runs while less than its length has passed.
struct VipSaleCheck {
    bool sale = false;
    bool restarted = false;
};
VipSaleCheck CheckVipSale(double now, double start);
// Seconds left of the sale begun at `start`; 0 or below once it is over.
inline double VipSaleLeft(double now, double start) {
    return VIP_TIME_SALE_OFF - (now - start);
}
// The stored start of the current sale: 0 when none is stored or the text doesn't read.
double VipSaleStart();
// The check against the stored start, storing a new start when a sale begins.
bool CheckVipSaleOff();
// "02d:00h:00m:00s"
std::string FormatVipSaleLeft(double left);
// "47:59:59": hours not wrapped at a day.
std::string FormatVipBadge(double left);

class VipMemberData : public RegisteredController<VipMemberData> {
    COMPONENT(VipMemberData, RegisteredController<VipMemberData>)
public:
    double deltaTimeSale = VIP_DELTA_TIME_SALE;
    double timeSaleOff = VIP_TIME_SALE_OFF;
    double timeCountDown = 0; // seconds left of the running sale; 0 when none runs

    bool CheckSaleOff() { return CheckVipSaleOff(); }

protected:
    void Register() override;

private:
    engine::Routine CountDown();
};

class VipMember : public engine::Component {
    COMPONENT(VipMember, engine::Component)
public:
    enum class TypePack { DEFAULT = 0, SALE = 1 };
    static constexpr double CLOSE_DELAY = 0.25; // real seconds from "Disappear" to hiding

    int indexSkin = 2;
    engine::Ref<engine::ui::Label> txtNameSkin;
    std::vector<engine::Ref<engine::ui::Label>> TextInfo;
    engine::Ref<engine::ui::Label> TextTime;
    engine::Ref<engine::Object> ImageSale, ItemCountDownSaleOff;
    engine::Ref<engine::Object> buttonBuy, buttonBuySale;
    engine::Ref<engine::Object> rewardPanel;
    engine::Ref<engine::Object> confirmPanelPrefab;
    engine::Ref<PopupAnimation> motion; // "VipmemberAppear" and "VipmemberDisappear"
    FIELDS(indexSkin, txtNameSkin, TextInfo, TextTime, ImageSale, ItemCountDownSaleOff, buttonBuy,
           buttonBuySale, rewardPanel, confirmPanelPrefab, motion)

    TypePack typePack = TypePack::DEFAULT;
    Pack pack;
    // The lobby chain's queue holder, destroyed when the popup goes; none from a button.
    engine::Ref<engine::Object> popupHolder;
    std::function<void()> evtInSelectPlay;

    void SetInSelectPlay(std::function<void()> evt) { evtInSelectPlay = std::move(evt); }
    void BuyComplete();
    void OnClickClose();
    OPERATIONS(BuyComplete, OnClickClose)

    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowSkin();
    void CheckSaleOff();
    void Close();
    engine::Async<> Hide();
    engine::Routine CountDown();
    bool closing_ = false;
    engine::RoutineId countDown_{};
};

class VipIcon : public engine::Component {
    COMPONENT(VipIcon, engine::Component)
public:
    engine::Ref<engine::Object> tagVipIcon;
    engine::Ref<engine::ui::Label> textCountDownVip;
    FIELDS(tagVipIcon, textCountDownVip)

    void OnEnable() override;

private:
    engine::Routine CountDown();
};

} // namespace brellow

ENUM_NAMES(brellow::VipMember::TypePack, DEFAULT, SALE)
