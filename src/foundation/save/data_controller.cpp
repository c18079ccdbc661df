/*
 * Holds the player's record in memory, reads and merges it at startup, and saves it after changes.
 * Registering starts a delayed load; until that ends, reading the record throws. The load settles
 * leftover side files, decodes the save file or makes a new record, and only then starts the
 * services that read it. Setters change the record and mostly end in SaveData, which skips the
 * write when the encoded bytes match the last ones and does nothing while a save group is open.
 * Update later hands the saved record to the cloud upload.
 */
#include "foundation/save/data_controller.h"

#include "engine/core/log.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/save_file.h"
#include "foundation/tables/boost_data.h"
#include "foundation/tables/gift_box_data.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/utils.h"

#include <algorithm>
#include <climits>
#include <fmt/format.h>
#include <utility>

namespace brellow {
namespace {

int ClampToInt(long long v, long long low = 0) {
    return static_cast<int>(std::clamp<long long>(v, low, INT_MAX));
}

// base + amount, the amount first cut to a size no balance reaches, so the sum never wraps.
long long Sum(int base, long long amount) {
    // 2^40 is far above INT_MAX, so cutting the amount here changes no clamped result: 100 plus
    // LLONG_MAX becomes 2^40 + 100, which ClampToInt then cuts to INT_MAX.
    constexpr long long kFar = 1LL << 40;
    return static_cast<long long>(base) + std::clamp(amount, -kFar, kFar);
}

const char* BoostEventName(BoostType type) {
    switch (type) {
    case BoostType::MoveSpeed: return "used_booster_speed";
    case BoostType::WorkSpeed: return "used_booster_time";
    case BoostType::GoldEarn: return "used_booster_x2coin";
    case BoostType::Magic: return "used_booster_hat";
    case BoostType::Candy: return "used_booster_candy";
    }
    return "";
}

} // namespace

DataController& DataController::Required() {
    if (auto* d = Instance())
        return *d;
    throw engine::ScriptError("no data controller is registered");
}

GameData& DataController::gameData() {
    if (!gameData_)
        throw engine::ScriptError("the player's record is read before it has loaded");
    return *gameData_;
}

const GameData& DataController::Record() const {
    if (!gameData_)
        throw engine::ScriptError("the player's record is read before it has loaded");
    return *gameData_;
}

// The load waits first, so the day check below runs before there is a record. It can, because the
// day and the ad flag live in the preferences, not in the record.
void DataController::Register() {
    auto path = DataFolder().Resolve(SAVE_FILE);
    dataPath = path ? path->string() : std::string();
    StartAsync(LoadData());
    const auto today = Utils::ConvertFromUnixTime(Utils::Now());
    if (!Utils::IsSameDay(dayPlayGame(), today)) {
        SetDayPlayGame(Utils::DayStamp(today));
        SetRemoveAdsInDay(false);
    }
}

engine::Async<> DataController::LoadData() {
    co_await engine::RealSeconds(LOAD_DELAY);
    LoadNow();
}

void DataController::LoadNow() {
    auto* hotels = HotelDataController::Instance();
    auto* boosts = BoostDataController::Instance();
    // Both tables are needed to merge a decoded record. Without them the load stops before
    // touching any file and the record stays absent.
    if (!hotels || !boosts) {
        engine::LogError("the player's record can't be loaded before the hotel and boost tables register");
        return;
    }
    // This may put a newer save in the save file's place, so it has to come before the read.
    AdoptLeftSave();
    auto read = platform::ReadFile(dataPath);
    std::string problem;
    if (read) {
        GameData loaded;
        try {
            if (DecodeSaveFile(*read, KEY, loaded, problem)) {
                // The merge comes first, so that the range check also covers the items and boosts
                // it brings in from the tables.
                loaded.UpdateGamedata(hotels->hotelsData, boosts->Boosts());
                for (const auto& fix : loaded.KeepInRange(hotels->hotelsData))
                    engine::LogWarningF("the saved record's {}", fix);
                // The record is set only after decoding, merging and range checks have all gone
                // through. An exception in any of them leaves it unset, and a new record is made
                // below.
                gameData_ = std::make_unique<GameData>(std::move(loaded));
                // Remembering the bytes as read lets the first save skip the write if the merged
                // record encodes to the same bytes.
                bytesOnDisk_ = std::move(*read);
            }
        } catch (const std::exception& e) {
            problem = e.what();
        }
    } else if (!read.notFound()) {
        // A file that doesn't exist is no problem, just a new player: nothing is kept aside and no
        // error is logged.
        problem = read.error();
    }
    if (!problem.empty()) {
        // Keep the unreadable file, so the new record's first save can't destroy it.
        const auto kept = platform::KeepAside(dataPath, problem);
        engine::LogErrorF("the save file can't be read ({}); {}; a new record is started", problem,
                          kept ? "it is kept as " + kept->string()
                               : "it could not be kept aside: " + kept.error());
        // With no known bytes, the next save can't be skipped as unchanged.
        bytesOnDisk_.reset();
    }
    if (!gameData_)
        ResetData();
    // Runs last because the steps read the record, whether it was loaded or has just been made.
    StartDependents();
}

void DataController::StartDependents() {
    auto& s = Services();
    // Each step runs under its own guard, and a hook that isn't set is skipped.
    auto step = [this](const char* what, const std::function<void()>& f) {
        if (f)
            engine::Engine::Guard(this, what, f);
    };
    step("loading the player classes", s.loadPlayerClasses);
    step("loading the ad counters", s.loadAdCounters);
    step("scheduling the local notifications", s.scheduleLocalNotifications);
    step("granting the early purchases", s.releaseEarlyPurchases);
    step("choosing the current level", [] {
        if (auto* levels = LevelDataController::Instance())
            levels->InitCurrentLevel();
    });
    HandOverProgressLists();
}

void DataController::HandOverProgressLists() {
    auto& s = Services();
    if (s.startEvents)
        engine::Engine::Guard(this, "starting the events",
                              [&] { s.startEvents(gameData_->eventProgresses); });
    if (s.startMissions)
        engine::Engine::Guard(this, "starting the missions",
                              [&] { s.startMissions(gameData_->missionProgresses); });
}

// Without the tables the record is still taken, but unmerged and unchecked, with an error logged.
// The lists are handed over before the save, so the file already holds whatever the owners change
// in them while starting.
void DataController::AdoptRecord(GameData data) {
    auto* hotels = HotelDataController::Instance();
    auto* boosts = BoostDataController::Instance();
    if (hotels && boosts) {
        data.UpdateGamedata(hotels->hotelsData, boosts->Boosts());
        for (const auto& fix : data.KeepInRange(hotels->hotelsData))
            engine::LogWarningF("the adopted record's {}", fix);
    } else {
        engine::LogError("a record is adopted before the hotel and boost tables register");
    }
    gameData_ = std::make_unique<GameData>(std::move(data));
    // The old lists die with the old record: their owners keep the new ones from now on.
    HandOverProgressLists();
    SaveData();
}

// A save that returned just before the game was killed may still be in its side file, not yet in the
// save file's place: the newest one that reads well takes it, and the rest go.
void DataController::AdoptLeftSave() {
    for (const auto& side : platform::LeftWrites(dataPath)) {
        auto bytes = platform::ReadFile(side);
        GameData probe;
        std::string problem;
        bool whole = false;
        try {
            // The probe is decoded only to see whether the file is whole, then thrown away.
            // LoadNow reads the record again from the save file.
            whole = bytes && DecodeSaveFile(*bytes, KEY, probe, problem);
        } catch (const std::exception&) {
            whole = false;
        }
        if (!whole)
            continue;
        if (auto adopted = platform::AdoptWrite(side, dataPath); !adopted)
            engine::LogWarningF("the last save can't take the save file's place ({}); the one before is read",
                                adopted.error());
        // Stops at the first whole side file, even if it could not be moved, so the cleanup below
        // is not reached and can't drop that save.
        return;
    }
    // Reached only when no side file decodes.
    platform::DropLeftWrites(dataPath);
}

// A table that isn't registered counts as empty, so a record is made in any case. The merge at a
// later load adds the items and boosts it lacks.
void DataController::ResetData() {
    auto* hotels = HotelDataController::Instance();
    auto* boosts = BoostDataController::Instance();
    auto* gifts = GiftBoxData::Instance();
    static const std::vector<HotelData> kNoHotels;
    static const std::vector<BoostData> kNoBoosts;
    gameData_ = std::make_unique<GameData>(
        GameData::NewRecord(hotels ? hotels->hotelsData : kNoHotels, boosts ? boosts->Boosts() : kNoBoosts,
                            gifts ? gifts->giftBoxDatas : GiftBoxDatas{}, Utils::Now()));
}

bool DataController::SaveGroup::Close() {
    if (!data_)
        return true;
    // Clearing the pointer makes a second Close, such as the destructor's after an explicit call,
    // return true without lowering the count again.
    DataController& data = *std::exchange(data_, nullptr);
    --data.saveHold_;
    // Only the outermost group writes. With two open, closing the inner one takes the count from 2
    // to 1 and returns true; closing the outer one takes it to 0 and saves.
    return data.saveHold_ > 0 || data.SaveDurably();
}

bool DataController::SaveData() {
    if (saveHold_ > 0)
        return true;
    if (!gameData_) {
        engine::LogError("a save was asked for before the player's record loaded");
        return false;
    }
    if (dataPath.empty()) {
        engine::LogError("a save was asked for before the data controller registered");
        return false;
    }
    std::string bytes = EncodeSaveFile(*gameData_, KEY);
    // An unchanged record costs no disk write, but still counts as a save for the cloud timer
    // below.
    if (bytes != bytesOnDisk_) {
        if (!platform::ReportWrite("the save file", dataPath, platform::WriteFileSoon(dataPath, bytes)))
            return false;
        // Set only after the write was accepted, so a failed save is not taken for done and the
        // next call tries it again.
        bytesOnDisk_ = std::move(bytes);
    }
    // Each save restarts the cloud wait, so a run of quick saves ends in one upload.
    timeStamp = engine::GameTime().time;
    isDataDirty = true;
    return true;
}

bool DataController::SaveDurably() {
    if (saveHold_ > 0)
        return true;
    if (!SaveData())
        return false;
    // The bytes may be on their way from an earlier save: wait for them, and write them again, the
    // slow way, if they could not be put in place.
    if (!platform::FinishWrites(dataPath)) {
        // Without forgetting the bytes, the SaveData below would find them unchanged and skip the
        // very write that failed.
        bytesOnDisk_.reset();
        if (!SaveData())
            return false;
    }
    return platform::ReportWrite("the save file", dataPath, platform::SyncFolderOf(dataPath));
}

// A save that failed (a full disk) is tried again before the game may be closed, and the last one is
// made to outlast a power cut.
void DataController::OnApplicationPause(bool paused) {
    // A pause during the load delay finds no record, and there is nothing to save yet.
    if (paused && gameData_)
        SaveDurably();
}

void DataController::OnApplicationQuit() {
    if (gameData_)
        SaveDurably();
}

void DataController::Update() {
    const double now = engine::GameTime().time;
    // After saves at 10 s and 13 s of game time, this lets the first frame past 18 s through.
    if (!isDataDirty || now - timeStamp <= CLOUD_DELAY)
        return;
    timeStamp = now;
    // Cleared even when nobody is signed in; the next save sets it again.
    isDataDirty = false;
    auto& s = Services();
    if (gameData_ && s.isSignedIn && s.isSignedIn() && s.uploadRecord)
        s.uploadRecord(GameDataJson(*gameData_));
}

void DataController::SetHeart(int value) {
    GameData& d = gameData();
    // Compares with the old count, so it must run before the new one is stored. Going from 5 to 4
    // starts the clock, while going from 4 to 3 leaves it running.
    if (value > d.heart || (value == MAX_ENERGY - 1 && d.heart == MAX_ENERGY))
        d.heartTimeStamp = Utils::Now();
    d.heart = std::clamp(value, 0, MAX_ENERGY);
    // Handlers run inside this call, before the save, so what they change in the record is written
    // with it.
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(Message(KivMessageType::OnDataChange));
    SaveData();
}

void DataController::SetCoin(long long value) {
    gameData().coin = ClampToInt(value);
    SaveData();
}
// A negative amount spends, and the balance stops at 0: 30 coins with -50 added leaves 0, not an
// error. Callers that need the full price must check the balance first.
void DataController::AddCoin(long long amount) {
    SetCoin(Sum(Coin(), amount));
}
void DataController::SetGem(long long value) {
    gameData().gem = ClampToInt(value);
    SaveData();
}
void DataController::AddGem(long long amount) {
    SetGem(Sum(Gem(), amount));
}

void DataController::SetUnlimitedHeartDuration(long long value) {
    GameData& d = gameData();
    d.unlimitedHeartDuration = ClampToInt(value);
    d.unlimitedHeartTimeStamp = Utils::Now();
    SaveData();
}
void DataController::AddUnlimitedHeartDuration(long long seconds) {
    SetUnlimitedHeartDuration(Sum(UnlimitedHeartDuration(), seconds));
}

bool DataController::HasItem(int id) {
    return gameData().GetItem(id) != nullptr;
}

// An unknown id reads as level 1. A level above the table's highest is lowered in the record
// itself, not just in the result, and reaches the file with the caller's next save.
int DataController::GetItemLevel(int id) {
    ItemState* item = gameData().GetItem(id);
    if (!item) {
        engine::LogWarningF("item {} is not in the player's record", id);
        return 1;
    }
    if (auto* hotels = HotelDataController::Instance())
        if (auto* table = hotels->GetItemDataById(id); table && item->level > table->HighestLevel())
            item->level = std::max(1, table->HighestLevel());
    return item->level;
}

void DataController::SetItemLevel(int id, int level) {
    // The limit of 5 is the same for every item; the item's own highest level is applied on
    // reading. A 5 set on an item that ends at 3 is stored as 5 and read as 3.
    if (ItemState* item = gameData().GetItem(id))
        item->level = std::clamp(level, 1, 5);
    else
        engine::LogWarningF("item {} is not in the player's record", id);
}

void DataController::SetItemStamp(int id, double stamp) {
    ItemState* item = gameData().GetItem(id);
    if (!item) {
        engine::LogWarningF("item {} is not in the player's record", id);
        return;
    }
    item->timeStamp = stamp;
    // This mark is kept in the preferences under the bare item id, outside the record.
    if (stamp == 0)
        Preferences().SetInt(std::to_string(id), 1);
}

int DataController::GetBoostQuantity(BoostType boostType) {
    const BoostState* b = gameData().GetBoost(static_cast<int>(boostType));
    return b ? b->quantity : 0;
}

void DataController::AddBoost(int id, int quantity) {
    BoostState* b = gameData().GetBoost(id);
    if (!b) {
        engine::LogWarningF("boost {} is not in the player's record", id);
        return;
    }
    // The quantity may be negative; the stock stops at 0, so 2 with -5 added gives 0.
    b->quantity = ClampToInt(Sum(b->quantity, quantity));
    SaveData();
}

void DataController::UseBoost(BoostType boostType) {
    BoostState* b = gameData().GetBoost(static_cast<int>(boostType));
    if (!b)
        return;
    // The free use leaves here, before the event log, the mission message and the charge.
    if (b->firstTime) {
        b->firstTime = false;
        return;
    }
    auto& s = Services();
    const bool tester = s.isTester && s.isTester();
    if (!tester && s.logLevelEvent) {
        std::string levelName;
        // Chapter 3, level id 12 gives "3_12"; with no current level the name stays empty.
        if (auto* levels = LevelDataController::Instance(); levels && levels->currentLevel)
            levelName = fmt::format("{}_{}", levels->currentLevel->chapter, levels->currentLevel->id);
        s.logLevelEvent(BoostEventName(boostType), levelName);
    }
    // The integer division keeps only the millions of the boost's number, so 2000000 would send 2
    // + 6 = 8. Handlers run before the charge below and still see the old quantity.
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(
            Message(KivMessageType::OnProgressingMission, {static_cast<int>(boostType) / 1000000 + 6, 1}));
    b->quantity = std::max(0, b->quantity - 1);
    SaveData();
}

bool DataController::CompleteLevel(const LevelData& level) {
    auto& done = gameData().levelsDoneByHotel;
    if (level.chapter < 1 || static_cast<size_t>(level.chapter) > done.size()) {
        engine::LogWarningF("level {}_{} is of a hotel the record doesn't have", level.chapter, level.id);
        return false;
    }
    // Chapters count from 1, the list from 0. The count goes up by one rather than jumping to the
    // level's id: at 4 done, level 5 makes it 5, while level 3 changes nothing.
    int& count = done[static_cast<size_t>(level.chapter - 1)];
    if (count >= level.id)
        return false; // passed before: a replay adds nothing
    ++count;
    return true;
}

bool DataController::HaveUnlockInstantUpgrade() {
    GameData& d = gameData();
    // Once the flag is set the purchases are no longer searched. A record that holds a VIP pack
    // without the flag gets it at the first call.
    if (!d.haveUnlockInstantUpgrade) {
        const auto& bought = d.packsHaveBuy;
        auto has = [&](std::string_view id) {
            return std::find(bought.begin(), bought.end(), id) != bought.end();
        };
        if (has(Constant::idPackVipmember) || has(Constant::idPackVipmemberSale)) {
            d.haveUnlockInstantUpgrade = true;
            SaveData();
        }
    }
    return d.haveUnlockInstantUpgrade;
}

void DataController::SetHaveUnlockInstantUpgrade(bool value) {
    gameData().haveUnlockInstantUpgrade = value;
    SaveData();
}

bool DataController::RemoveAdsInDay() const {
    return Preferences().GetInt("RemoveAdsInDay", 0) == 1;
}
void DataController::SetRemoveAdsInDay(bool value) {
    Preferences().SetInt("RemoveAdsInDay", value ? 1 : 0);
}
int DataController::dayPlayGame() const {
    return Preferences().GetInt("DayPlayGame", 0);
}
void DataController::SetDayPlayGame(int day) {
    Preferences().SetInt("DayPlayGame", day);
}

} // namespace brellow
