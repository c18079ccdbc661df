#pragma once
// Owns the player's record for the run: loads it from the save file shortly after registering,
// brings it in line with the tables, starts what depends on it, and writes it whole at every change.
// Once the last save is more than 5 s of game time old, a signed-in player's record goes to the cloud.
#include "engine/core/routine.h"
#include "foundation/save/game_data.h"
#include "foundation/tables/boost_type.h"
#include "foundation/util/registered_controller.h"
#include "foundation/util/services.h"

#include <memory>
#include <optional>
#include <string>

namespace brellow {

struct LevelData;

class DataController : public RegisteredController<DataController> {
    COMPONENT(DataController, RegisteredController<DataController>)
public:
    static constexpr int HEART_REPLENISH_TIME = 1800; // seconds for one heart to come back
    static constexpr int MAX_ENERGY = 5;
    static constexpr double CLOUD_DELAY = 5;  // game seconds after the last save
    static constexpr double LOAD_DELAY = 0.5; // real seconds after registering
    static constexpr const char* SAVE_FILE = "data.dat";

    const std::string KEY = SaveKey(); // the save key of the build settings
    std::string dataPath;              // the save file in the player's folder; empty until registered
    bool isDataDirty = false;          // a save the cloud copy hasn't picked up
    double timeStamp = 0;              // game time of the last save or cloud check

    // The registered controller; an error (ScriptError) when there is none.
    static DataController& Required();

    // The record is absent until the load has finished; reading it before is an error.
    bool HasGameData() const { return gameData_ != nullptr; }
    GameData& gameData();
    // Takes a record from elsewhere (the cloud copy at sign-in) as the player's own: brings it in line
    // with the tables as a load does, hands its event and mission lists to their owners and saves it.
    void AdoptRecord(GameData data);

    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    engine::Async<> LoadData();
    // The load itself, without the wait.
    void LoadNow();
    // Writes the record; false when the file could not be replaced (logged once until a save works
    // again; the file keeps the last save that worked, and each change tries again). Once it returns
    // true the record is on disk for the next start after a crash too (in a side file until the disk's thread
    // puts it in place, off the frame, synced so that it outlasts a power cut). Inside a SaveGroup it only
    // notes the save, and the group makes it.
    bool SaveData();
    // SaveData, then waits for the disk and syncs the folder: true once the record outlasts a power cut.
    // For what must never be lost once told to someone else (a purchase confirmed to the store).
    bool SaveDurably();

    // Folds every save asked for while it is open into one write when it closes, so a change made of
    // several steps (a purchase's grant) reaches the file whole or not at all.
    class SaveGroup {
    public:
        explicit SaveGroup(DataController& data) : data_(&data) { ++data.saveHold_; }
        ~SaveGroup() { (void)Close(); }
        SaveGroup(const SaveGroup&) = delete;
        SaveGroup& operator=(const SaveGroup&) = delete;
        // Writes the record durably (whether or not a save was asked for); false when it could not.
        bool Close();

    private:
        DataController* data_;
    };
    // A new player's record, not saved.
    void ResetData();

    // --- balances; each write saves
    int Heart() const { return Record().heart; }
    // Gaining a heart, or losing the first of a full bar, restarts the heart clock.
    void SetHeart(int value);
    int Coin() const { return Record().coin; }
    void SetCoin(long long value);
    void AddCoin(long long amount);
    int Gem() const { return Record().gem; }
    void SetGem(long long value);
    void AddGem(long long amount);
    // Seconds left as of the record's stamp; a write restamps it.
    int UnlimitedHeartDuration() const { return Record().unlimitedHeartDuration; }
    void SetUnlimitedHeartDuration(long long value);
    void AddUnlimitedHeartDuration(long long seconds);

    // --- items; the caller saves
    bool HasItem(int id);
    // The saved level, first lowered to the item's highest level when it lies above.
    int GetItemLevel(int id);
    void SetItemLevel(int id, int level);
    // 0: the upgrade was delivered (the station's upgrade pop is then armed).
    void SetItemStamp(int id, double stamp);

    // --- boosts
    int GetBoostQuantity(BoostType boostType);
    void AddBoost(int id, int quantity);
    // The first use of each boost is free; later ones are logged, count for missions, and cost one.
    void UseBoost(BoostType boostType);

    // Counts a level as done, once: a level already passed adds nothing. Returns whether it counted.
    // The caller saves.
    bool CompleteLevel(const LevelData& level);

    // Latched on by a VIP purchase.
    bool HaveUnlockInstantUpgrade();
    // Stores the flag and saves.
    void SetHaveUnlockInstantUpgrade(bool value);
    bool RemoveAdsInDay() const;
    void SetRemoveAdsInDay(bool value);
    // The day of the last start, a Utils::DayStamp (a bare day of the year from older builds); a start
    // on another day ends the day without interstitials.
    int dayPlayGame() const;
    void SetDayPlayGame(int day);

protected:
    void Register() override;

private:
    void AdoptLeftSave();
    const GameData& Record() const;
    void StartDependents();
    void HandOverProgressLists();

    std::unique_ptr<GameData> gameData_;
    int saveHold_ = 0;                       // open save groups
    std::optional<std::string> bytesOnDisk_; // what the save file holds, as far as this run knows
};

} // namespace brellow
