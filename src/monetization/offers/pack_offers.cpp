/*
 * Drives the offer buttons: each one tests its unlock rule, works out when its sale began, runs
 * its countdown and opens the popup for the player's class, tier or product. Most stamps go into
 * the preferences before the popup opens, because PackController keeps a stamp it finds and then
 * counts from the sale's start. Automatic showings keep separate stamps that limit how often they
 * happen. Where a caller passes a close action, it runs even if no popup appears, so a caller
 * waiting on it can go on.
 */
#include "monetization/offers/pack_offers.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/iap_pack_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/services.h"
#include "foundation/util/utils.h"
#include "monetization/ads/ads_controller.h"
#include "monetization/classify/player_classify_controller.h"
#include "monetization/offers/offer_rules.h"
#include "monetization/offers/pack_controller.h"
#include "monetization/store/purchase_grant.h"
#include "platform/preferences.h"

#include <algorithm>

namespace brellow {

namespace {
// An unknown product gets a lifetime of 0, which the time checks treat as already over.
float CatalogueLifeTime(const std::string& id) {
    auto* catalogue = IAPPackController::Instance();
    const Pack* pack = catalogue ? catalogue->GetPackById(id) : nullptr;
    if (!pack)
        engine::LogErrorF("the offer \"{}\" is not in the pack catalogue", id);
    return pack ? pack->lifeTime : 0;
}

int BoostCount(GameData& record, int id) {
    const BoostState* boost = record.GetBoost(id);
    return boost ? boost->quantity : 0;
}

// Writes the key that a popup without a suffix reads in Start, so its lifetime counts from the
// sale's start and not from the first opening. Existing stamps are overwritten.
void StampFirstSpawn(const std::vector<std::string>& ids, float stamp) {
    for (const auto& id : ids)
        Preferences().SetFloat(id + FIRST_SPAWN_SUFFIX, stamp);
}

// The bus is handed a plain pointer, so each subscriber must pair this with Unsubscribe before it
// is destroyed.
void Subscribe(IMessageHandle* handle) {
    if (auto* bus = MessageManager::Instance())
        bus->AddSubcriber(KivMessageType::OnDataChange, handle);
}

void Unsubscribe(IMessageHandle* handle) {
    if (auto* bus = MessageManager::Instance())
        bus->RemoveSubcriber(KivMessageType::OnDataChange, handle);
}

// Opens the popup at `index` of `roots` and appends the caller's close action.
void OpenWithClose(const std::vector<std::string>& roots, int index, std::function<void()> onClose) {
    // An empty template list arrives here as index -1. The action still runs, as it does when the
    // popup can't be made.
    if (index < 0 || index >= static_cast<int>(roots.size())) {
        engine::LogErrorF("no offer popup for template {} of {}", index, roots.size());
        if (onClose)
            onClose();
        return;
    }
    if (auto* popup = PackController::Spawn(roots[static_cast<size_t>(index)]))
        popup->AppendOnClose(std::move(onClose));
    else if (onClose)
        onClose();
}

// Whether `seconds` passed since the stamp under `key`, and if so stamps now.
bool AutoShowDue(const std::string& key, float absent, double seconds) {
    const double now = Utils::Now();
    if (now - Preferences().GetFloat(key, absent) <= seconds)
        return false;
    // Stamped before the caller opens anything, so an attempt whose popup fails also uses up the
    // interval. With an absent value of 0, an offer never shown has the whole Unix time as its
    // elapsed time and counts as due.
    Preferences().SetFloat(key, static_cast<float>(now));
    return true;
}
} // namespace

// Without a classifier the class is 0, below PAYER_CLASS, so the weekday and weekend offers stay
// locked.
int CurrentPlayerClass() {
    auto* classes = PlayerClassifyController::Instance();
    return classes ? classes->GetPlayerClassifyLevel() : 0;
}

bool HasBoughtAnyPack() {
    // The save's purchase list is consulted only when there is no ads controller; with neither the
    // answer is no.
    if (auto* ads = AdsController::Instance())
        return ads->HasBoughtAnyPack();
    auto* data = DataController::Instance();
    return data && data->HasGameData() && !data->gameData().packsHaveBuy.empty();
}

// --- starter

bool StarterPackController::IsUnlocked() {
    auto* levels = LevelDataController::Instance();
    const LevelData* latest = levels ? levels->GetLatestLevel() : nullptr;
    // The level's chapter serves as the hotel number: chapter 1 unlocks from level 6, chapter 2 at
    // any level, and any purchase locks the offer again.
    return latest && StarterUnlocked(latest->chapter, latest->id, HasBoughtAnyPack());
}

// This only hides the button. Nothing here shows it again once the condition holds, which is left
// to whoever activates the object.
void StarterPackController::CheckCondition() {
    if (!IsUnlocked())
        GetObject().SetActive(false);
}

void StarterPackController::Awake() {
    Subscribe(this);
}
void StarterPackController::OnDestroy() {
    Unsubscribe(this);
}

void StarterPackController::Handle(const Message& message) {
    if (message.type == KivMessageType::OnDataChange && GetObject().activeInHierarchy())
        CheckCondition();
}

void StarterPackController::OnEnable() {
    CheckCondition();
    // A product's time on sale counts from when the button first shows it, so nothing is stamped
    // while the button stays hidden.
    if (!GetObject().activeInHierarchy())
        return;
    // Must come before the titles and the countdown, which use the index, lifetime and stamp it
    // sets.
    ChooseProduct();
    for (size_t i = 0; i < tittles.size(); ++i)
        if (auto* title = tittles[i].Get())
            title->SetActive(static_cast<int>(i) == packIndex);
    // The last product has no deadline, so no routine is started for it. A shorter product list
    // ends on a smaller index and does count down.
    if (packIndex == STARTER_LAST) {
        if (auto* label = countDown.Get()) {
            auto* words = engine::Localization::Current();
            label->SetText(words ? words->Get("offer_unlimited", "Unlimited") : "Unlimited");
        }
        return;
    }
    StartRoutine(CountDown());
}

// Puts the products on sale one after another. A product gets its stamp only when the loop reaches
// it, which happens once the ones before it have run out. With a lifetime of 86400, a visit 50000
// seconds after the first stamp still picks product 0; after 90000 seconds product 1 is stamped
// with the current time and picked.
void StarterPackController::ChooseProduct() {
    const double now = Utils::Now();
    packIndex = STARTER_LAST;
    for (size_t i = 0; i < packIds.size(); ++i) {
        currentPackId = packIds[i];
        packLifeTime = CatalogueLifeTime(currentPackId);
        const std::string key = currentPackId + FIRST_SPAWN_SUFFIX;
        if (!Preferences().HasKey(key))
            Preferences().SetFloat(key, static_cast<float>(now));
        timeStamp = Preferences().GetFloat(key, static_cast<float>(now));
        if (RemainingSingle(packLifeTime, timeStamp, now) > 0) {
            packIndex = static_cast<int>(i);
            return;
        }
    }
    // Every product has run out, so the last one stays on offer. An empty list gives -1, which
    // OnClick refuses.
    packIndex = std::min(STARTER_LAST, static_cast<int>(packIds.size()) - 1);
}

engine::Routine StarterPackController::CountDown() {
    while (true) {
        const double left = packLifeTime + static_cast<double>(timeStamp) - Utils::Now();
        if (left <= 0) {
            // The next product is not chosen here; that happens the next time the button is
            // enabled.
            GetObject().SetActive(false);
            co_return;
        }
        if (auto* label = countDown.Get())
            label->SetText(FormatOfferCountdown(static_cast<float>(left)));
        // Tested on each tick too, so a purchase hides the button even without a data message.
        CheckCondition();
        co_await engine::GameSeconds(TICK);
    }
}

void StarterPackController::OnClick() {
    if (packIndex < 0 || packIndex > STARTER_LAST || packIndex >= static_cast<int>(packsPrefab.size()))
        return;
    // After a purchase the popup opens only for a product that already has a stamp.
    if (HasBoughtAnyPack() && !Preferences().HasKey(currentPackId + FIRST_SPAWN_SUFFIX))
        return;
    PackController::Spawn(packsPrefab[static_cast<size_t>(packIndex)]);
}

// --- hotel gifts

const std::string* ProgressPackController::TierProduct() const {
    // The result points into packIds, so it holds only while that list is unchanged; a tier
    // outside the list gives null.
    const int tier = salePack.iapType;
    return tier >= 0 && tier < static_cast<int>(packIds.size()) ? &packIds[static_cast<size_t>(tier)]
                                                                : nullptr;
}

// The hotel is part of the key, so gifts of the same tier are timed separately: product "p" for
// hotel 3 gives "p_timestamp_3".
std::string ProgressPackController::AutoShowKey() const {
    const std::string* id = TierProduct();
    return (id ? *id : std::string()) + "_timestamp_" + std::to_string(salePack.hotel);
}

std::string ProgressPackController::Title() const {
    // Hotels count from 1, so hotel 1 takes the first title; a hotel outside the list gets an
    // empty one.
    const int i = salePack.hotel - 1;
    return i >= 0 && i < static_cast<int>(titles.size()) ? titles[static_cast<size_t>(i)] : std::string();
}

void ProgressPackController::Init(const ProgressSale& sale) {
    // Set first, because TierProduct and Title both read it.
    salePack = sale;
    timeStamp = sale.timeStamp;
    const std::string* id = TierProduct();
    if (!id)
        engine::LogErrorF("a hotel gift of tier {} has no product; it shows no time", sale.iapType);
    packLifeTime = id ? CatalogueLifeTime(*id) : 0;
    if (auto* label = packName.Get())
        label->SetText(Title());
    StartRoutine(CountDown());
}

engine::Routine ProgressPackController::CountDown() {
    co_await engine::RealSeconds(FIRST_TICK);
    while (true) {
        const double left = packLifeTime + static_cast<double>(timeStamp) - Utils::Now();
        if (left <= 0) {
            if (auto* data = DataController::Instance(); data && data->HasGameData()) {
                auto& sales = data->gameData().progressSales;
                // A sale has no identifier of its own, so it is matched by hotel, tier and stamp.
                // The exact float comparison works because the stamp is copied unchanged from the
                // saved record. The local copy keeps the match independent of the member.
                const ProgressSale mine = salePack;
                std::erase_if(sales, [&mine](const ProgressSale& s) {
                    return s.hotel == mine.hotel && s.iapType == mine.iapType &&
                           s.timeStamp == mine.timeStamp;
                });
            }
            GetObject().SetActive(false);
            co_return;
        }
        if (auto* label = countDown.Get())
            label->SetText(FormatOfferCountdown(static_cast<float>(left)));
        co_await engine::RealSeconds(TICK);
    }
}

// True when the last automatic showing is long enough ago and the sale still has time left. It
// relies on the lifetime set by Init, and only asks; the stamp is written by SilentSpawnPack.
bool ProgressPackController::HasCoolDownRefresh() const {
    const double now = Utils::Now();
    return now - Preferences().GetFloat(AutoShowKey(), NEVER_SHOWN) > AUTO_SHOW_EVERY &&
           packLifeTime + static_cast<double>(timeStamp) - now > 0;
}

void ProgressPackController::OnClick() {
    OpenPopup();
}

// Doesn't test the interval itself, so the caller should ask HasCoolDownRefresh first. The stamp
// is written even if the popup then fails to open.
void ProgressPackController::SilentSpawnPack() {
    Preferences().SetFloat(AutoShowKey(), static_cast<float>(Utils::Now()));
    OpenPopup();
}

void ProgressPackController::OpenPopup() {
    const int tier = salePack.iapType;
    if (tier < 0 || tier >= static_cast<int>(packsPrefab.size())) {
        engine::LogErrorF("no hotel gift popup for tier {}", tier);
        return;
    }
    auto* popup = PackController::Spawn(packsPrefab[static_cast<size_t>(tier)]);
    if (!popup)
        return;
    // The purchase may complete after this button is gone. The sale is therefore captured by value
    // and still leaves the save, while the button is reached through a reference that is checked
    // first.
    engine::Ref<ProgressPackController> self = this;
    const ProgressSale sale = salePack;
    popup->onBought = [self, sale](const std::string&) {
        if (auto* data = DataController::Instance(); data && data->HasGameData())
            std::erase_if(data->gameData().progressSales, [&sale](const ProgressSale& s) {
                return s.hotel == sale.hotel && s.iapType == sale.iapType && s.timeStamp == sale.timeStamp;
            });
        if (auto* button = self.Get()) {
            // Runs before the button hides, while it is still active.
            if (button->onEnded)
                button->onEnded(*button);
            button->GetObject().SetActive(false);
        }
    };
    // Both this and onBought must be set before the popup's Start, which reads them. The hotel as
    // suffix gives each hotel's gift its own first-showing stamp.
    popup->Init(Title(), std::to_string(salePack.hotel));
}

// --- weekdays

bool DailyPackController::IsUnlocked() const {
    // The flag alone isn't enough, since it stays set after midnight: bought on day 120, the offer
    // is locked that day, but on day 121 the days differ and it can unlock again.
    const bool boughtToday = hasBought && boughtDay_ == Utils::DayOfYear();
    return DailyUnlocked(HasBoughtAnyPack(), Utils::ConvertFromUnixTime(Utils::Now()).dayOfWeek, playerLevel,
                         boughtToday);
}

void DailyPackController::CheckForBought() {
    const int today = Utils::DayOfYear();
    for (const auto& id : packIds) {
        // The default of -1 matches no day of the year, so a product never bought doesn't count.
        // One product bought today locks the whole offer.
        if (Preferences().GetInt(id + BOUGHT_DAY_SUFFIX, -1) == today) {
            hasBought = true;
            boughtDay_ = today;
            break;
        }
    }
    GetObject().SetActive(IsUnlocked());
}

void DailyPackController::Awake() {
    Subscribe(this);
}
void DailyPackController::OnDestroy() {
    Unsubscribe(this);
}

void DailyPackController::Handle(const Message& message) {
    if (message.type == KivMessageType::OnDataChange && GetObject().activeInHierarchy())
        CheckForBought();
}

void DailyPackController::OnEnable() {
    // The class must be read before CheckForBought, whose unlock test depends on it.
    playerLevel = CurrentPlayerClass();
    CheckForBought();
    if (!IsUnlocked() || !GetObject().activeInHierarchy())
        return;
    // The sale is dated from midnight, so the popup's lifetime doesn't depend on when the button
    // was first seen that day.
    timeStamp = static_cast<float>(StartOfDay(Utils::Now()));
    StampFirstSpawn(packIds, timeStamp);
    StartRoutine(CountDown());
}

engine::Routine DailyPackController::CountDown() {
    while (true) {
        const double now = Utils::Now();
        // Counts to the next local midnight and not by the catalogue lifetime: at 21:30:00 the
        // label shows 02:30:00.
        const double left = StartOfTomorrow(now) - now;
        if (left <= 0) {
            GetObject().SetActive(false);
            co_return;
        }
        if (auto* label = countDownText.Get())
            label->SetText(FormatOfferCountdown(static_cast<float>(left)));
        co_await engine::RealSeconds(TICK);
    }
}

void DailyPackController::OnClickPackIcon() {
    OnClickPack(nullptr);
}

// The index follows the class read when the button was last enabled. The close action is handed on
// and runs even if no popup opens.
void DailyPackController::OnClickPack(std::function<void()> onClose) {
    OpenWithClose(packPrefabs, PayerTemplateIndex(playerLevel, static_cast<int>(packPrefabs.size())),
                  std::move(onClose));
}

// --- weekends

bool WeekendPackController::IsUnlocked() const {
    return WeekendUnlocked(HasBoughtAnyPack(), Utils::ConvertFromUnixTime(Utils::Now()).dayOfWeek,
                           playerLevel);
}

double WeekendPackController::GetLatestSaturday() {
    return LatestSaturday(Utils::Now());
}

void WeekendPackController::OnEnable() {
    playerLevel = CurrentPlayerClass();
    const bool unlocked = IsUnlocked();
    GetObject().SetActive(unlocked);
    if (!unlocked)
        return;
    // On Sunday this is the day before, so both days share one deadline. If packLifeTime is
    // 172800, Sunday 18:00 leaves 06:00:00.
    timeStamp = static_cast<float>(GetLatestSaturday());
    StampFirstSpawn(packIds, timeStamp);
    StartRoutine(CountDown());
}

engine::Routine WeekendPackController::CountDown() {
    while (true) {
        const float left = static_cast<float>(packLifeTime + static_cast<double>(timeStamp) - Utils::Now());
        if (left <= 0) {
            GetObject().SetActive(false);
            co_return;
        }
        if (auto* label = countDownText.Get())
            label->SetText(FormatOfferCountdown(left));
        co_await engine::RealSeconds(TICK);
    }
}

void WeekendPackController::OnClickPackIcon() {
    OnClickPack(nullptr);
}

void WeekendPackController::OnClickPack(std::function<void()> onClose) {
    OpenWithClose(packPrefabs, PayerTemplateIndex(playerLevel, static_cast<int>(packPrefabs.size())),
                  std::move(onClose));
}

void WeekendPackController::SilentSpawnPack(std::function<void()> onClose) {
    // When the offer isn't due the action runs right away, so a chain of automatic popups isn't
    // held up.
    if (AutoShowDue(SHOWN_KEY, 0, AUTO_SHOW_EVERY))
        OnClickPack(std::move(onClose));
    else if (onClose)
        onClose();
}

// --- flash sale

bool FlashPackController::IsUnlocked() {
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData())
        return false;
    auto& record = data->gameData();
    // Three losses with one of each boost unlock the sale; two of either boost lock it. A boost
    // missing from the save counts as none.
    return FlashUnlocked(record.lostCount, BoostCount(record, 1000000), BoostCount(record, 2000000));
}

void FlashPackController::OnEnable() {
    playerLevel = CurrentPlayerClass();
    // A locked flash sale leaves the object as it is and writes no stamps; it isn't hidden here.
    if (!IsUnlocked())
        return;
    timeStamp = static_cast<float>(StartOfDay(Utils::Now()));
    StampFirstSpawn(packIds, timeStamp);
}

void FlashPackController::OnClickPack(std::function<void()> onClose) {
    OpenWithClose(packPrefabs, ClassTemplateIndex(playerLevel, static_cast<int>(packPrefabs.size())),
                  std::move(onClose));
}

void FlashPackController::SilentSpawn(std::function<void()> onClose) {
    // This index comes from the product list and picks the interval's key, while OnClickPack takes
    // its own from the template list. The two lists need the same order and length to refer to the
    // same offer.
    const int i = ClassTemplateIndex(playerLevel, static_cast<int>(packIds.size()));
    if (i < 0) {
        engine::LogError("the flash sale has no products");
        if (onClose)
            onClose();
        return;
    }
    // The key holds the product, so a player who moves to a class with another product starts a
    // separate interval.
    if (AutoShowDue(packIds[static_cast<size_t>(i)] + "_timestamp", 0, AUTO_SHOW_EVERY))
        OnClickPack(std::move(onClose));
    else if (onClose)
        onClose();
}

} // namespace brellow
