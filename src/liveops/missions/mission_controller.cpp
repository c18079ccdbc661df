/*
 * Draws the day's missions, counts progress on them from bus messages and writes it into the
 * player's record. Start-up goes in order: Register reads the catalogue, then
 * InitializeMissionController takes the record's list, lays the targets over the catalogue and
 * draws a new day if the kept one is out of date. After that Handle passes progress messages to
 * missions::Count and saves. The rules in the missions namespace get their data and lookups as
 * arguments; the controller supplies the catalogue, the record's list and the unlock test.
 * progressChanges runs beside the record and holds the gains since the last level start.
 */
#include "liveops/missions/mission_controller.h"

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/level_data.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/services.h"
#include "foundation/util/utils.h"
#include "services/backend/firebase_service_controller.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <set>

namespace brellow {
namespace {

constexpr double DAY = 86400;

void LogDailyMission(const std::string& source) {
    if (FirebaseServiceController::IsTestDevice())
        return;
    if (auto* analytics = FirebaseServiceController::Connections().analytics)
        analytics->LogEvent({missions::EVENT, {{"source", source}}});
}

int PassedLevels() {
    auto* levels = LevelDataController::Instance();
    return levels ? levels->GetCurrentTotalPassedLevel() : 0;
}

} // namespace

// Compares the unlock with the next level to play. An unlock at hotel 2, level 5 opens when that
// level comes up, and hotel 3, level 1 is past it too. Without level data or a next level the
// mission counts as locked.
bool MissionSO::IsUnlock() const {
    auto* levels = LevelDataController::Instance();
    const LevelData* next = levels ? levels->GetLatestLevel() : nullptr;
    if (!next)
        return false;
    return IsUnlockAt(next->chapter, next->id);
}

// --- the rules

namespace missions {

bool ReadTargets(const std::string& text, MissionTargetConfig& table, std::string& error) {
    if (!engine::ParseJson(text, table, error))
        return false;
    for (size_t i = 0; i < table.missionTargets.size(); ++i)
        if (table.missionTargets[i] < 1) {
            error = fmt::format("mission {} has the target {}: a mission is always something to do", i + 1,
                                table.missionTargets[i]);
            return false;
        }
    return true;
}

void ApplyTargets(std::vector<MissionSO>& catalogue, const MissionTargetConfig& table) {
    const size_t given = std::min(catalogue.size(), table.missionTargets.size());
    for (size_t i = 0; i < given; ++i)
        catalogue[i].target = table.missionTargets[i];
}

std::vector<int> DrawIds(int count, const std::function<bool(int id)>& drawable, engine::Random& random) {
    int open = 0;
    // Counting the drawable ids first bounds the loop below: it asks for no more distinct ids than
    // there are. With 3 open of 12, wanted is 3. The answers of drawable must not change during
    // the draw.
    for (int id = 1; id <= count; ++id)
        open += drawable(id) ? 1 : 0;
    const int wanted = std::min(DAILY_COUNT, open);
    std::vector<int> chosen;
    while (static_cast<int>(chosen.size()) < wanted) {
        const int id = random.Range(1, count + 1);
        if (std::find(chosen.begin(), chosen.end(), id) != chosen.end() || !drawable(id))
            continue;
        chosen.push_back(id);
    }
    return chosen;
}

void Count(std::vector<MissionProgress>& day, std::map<int, int>& changes, int id, int amount,
           const std::function<MissionSO(int id)>& mission,
           const std::function<bool(const MissionSO&)>& open) {
    for (auto& progress : day) {
        if (progress.id != id || progress.isDone)
            continue;
        const MissionSO definition = mission(progress.id);
        // A mission already at its target is skipped whole, so its change stops growing too.
        if (!open(definition) || progress.progress >= definition.target)
            continue;
        // Summed in 64 bits so that a huge amount can't overflow before the clamp. With progress
        // 8, target 10 and amount 5 the progress becomes 10, while the change below grows by the
        // full 5.
        const long long moved = static_cast<long long>(progress.progress) + amount;
        progress.progress = static_cast<int>(std::clamp<long long>(moved, 0, definition.target));
        changes[progress.id] += amount;
    }
}

std::string CountDownText(double secondsLeft) {
    const auto left = static_cast<float>(secondsLeft);
    return fmt::format("{:02}:{:02}:{:02}", Utils::GetHours(left), Utils::GetMinutes(left),
                       Utils::GetSeconds(left));
}

// Works on whole days of the time stamp: at 86399 one second is left, at exactly 86400 a full new
// day, so the result stays above 0 and is at most DAY.
double SecondsToMidnight(double now) {
    return (std::floor(now / DAY) + 1) * DAY - now;
}

} // namespace missions

// --- the controller

void MissionController::Register() {
    const auto text = Assets().Load(missions::CATALOGUE_ASSET);
    MissionCatalogue catalogue;
    std::string error;
    if (!text) {
        engine::LogErrorF("the mission catalogue \"{}\" is missing; there are no daily missions",
                          missions::CATALOGUE_ASSET);
    } else if (!engine::ParseJson(*text, catalogue, error)) {
        engine::LogErrorF("the mission catalogue \"{}\" doesn't parse ({}); there are no daily missions",
                          missions::CATALOGUE_ASSET, error);
    } else {
        missionDefinitions = std::move(catalogue.missions);
    }
}

void MissionController::OnEnable() {
    Subscribe();
}

void MissionController::Subscribe() {
    // Both OnEnable and InitializeMissionController come here, so subscribed_ keeps the controller
    // from being added twice. Without a bus the flag stays false and a later call can try again.
    if (subscribed_ || !GetObject().activeInHierarchy())
        return;
    if (auto* bus = MessageManager::Instance()) {
        bus->AddSubcriber(KivMessageType::OnProgressingMission, this);
        bus->AddSubcriber(KivMessageType::OnGameStart, this);
        subscribed_ = true;
    }
}

void MissionController::OnDisable() {
    if (auto* bus = MessageManager::Instance(); bus && subscribed_) {
        bus->RemoveSubcriber(KivMessageType::OnProgressingMission, this);
        bus->RemoveSubcriber(KivMessageType::OnGameStart, this);
    }
    subscribed_ = false;
}

void MissionController::InitializeMissionController(std::vector<MissionProgress>& savedProgresses) {
    // Set first because InitDailyMission reaches the list through this pointer. The controller
    // doesn't own the vector, which must outlive its use here.
    missionProgresses_ = &savedProgresses;
    // A controller that woke before the bus hears it from here on.
    Subscribe();
    InitRemoteConfig();
    InitDailyMission();
}

void MissionController::InitRemoteConfig() {
    std::string text;
    // With a backend controller present its text is final, even when empty; Remote() is asked just
    // when there is no controller.
    if (auto* backend = FirebaseServiceController::Instance())
        text = backend->GetMissionTargetConfigs();
    else if (auto remote = Remote().Value("mission_targets"))
        text = *remote;
    MissionTargetConfig table;
    std::string error;
    if (text.empty() || !missions::ReadTargets(text, table, error)) {
        // A remote table that doesn't read gives way to the built-in one.
        const auto builtIn = Assets().Load("mission_targets");
        // ReadTargets checks the targets after parsing, so a rejected table may still hold values;
        // they are dropped here.
        table = {};
        std::string builtInError;
        if (!builtIn || !missions::ReadTargets(*builtIn, table, builtInError)) {
            engine::LogErrorF("the mission targets don't read ({}); the catalogue's own targets stay",
                              text.empty() ? "no table" : error);
            return;
        }
        if (!text.empty())
            engine::LogErrorF("the remote mission targets don't read ({}); the built-in ones are used",
                              error);
    }
    if (table.missionTargets.size() < missionDefinitions.size())
        engine::LogWarningF("the mission targets name {} of {} missions; the others keep their targets",
                            table.missionTargets.size(), missionDefinitions.size());
    missions::ApplyTargets(missionDefinitions, table);
}

void MissionController::InitDailyMission() {
    auto& day = MissionProgresses();
    // A draw stamps its missions with the same day, so the first entry speaks for the list.
    if (day.empty() || day.front().time != Utils::DayOfYear())
        ResetDailyMissions();
    // Cleared, not just zeroed, so that ids of an earlier day don't linger in the map.
    progressChanges.clear();
    for (const auto& mission : day)
        progressChanges[mission.id] = 0;
}

void MissionController::ResetDailyMissions() {
    if (!missionProgresses_)
        return;
    auto& day = *missionProgresses_;
    std::erase_if(day, [](const MissionProgress& m) { return m.type == MissionType::Daily; });
    const int today = Utils::DayOfYear();
    // A copy of the game's random source: drawing the day at start-up leaves every later chance of
    // the game (the market's deals, the offers) as it would be without missions.
    engine::Random chance = engine::Engine::Get().random();
    // The draw runs from 1 to the catalogue's size and each number is looked up as an id, so the
    // catalogue's ids need to run from 1 without gaps: a missing one comes back as a blank mission
    // that can pass as unlocked.
    const auto ids = missions::DrawIds(
        static_cast<int>(missionDefinitions.size()), [this](int id) { return GetMission(id).IsUnlock(); },
        chance);
    if (static_cast<int>(ids.size()) < missions::DAILY_COUNT)
        engine::LogWarningF("only {} missions are open to draw; the day has {}", ids.size(), ids.size());
    for (int id : ids) {
        day.push_back(MissionProgress{id, MissionType::Daily, 0, today, false});
        LogDailyMission("mission_init_" + std::to_string(id));
    }
    LogDailyMission("new_daily_mission");
}

MissionSO MissionController::GetMission(int id) const {
    for (const auto& mission : missionDefinitions)
        if (mission.id == id)
            return mission;
    return MissionSO{};
}

// The pointer leads into the record's vector. A new draw erases and appends entries, so don't keep
// it across ResetDailyMissions.
MissionProgress* MissionController::GetMissionProgress(int id) {
    for (auto& mission : MissionProgresses())
        if (mission.id == id)
            return &mission;
    return nullptr;
}

void MissionController::ResetProgressChange() {
    for (const auto& mission : MissionProgresses())
        progressChanges[mission.id] = 0;
}

std::vector<MissionProgress>& MissionController::MissionProgresses() {
    return missionProgresses_ ? *missionProgresses_ : none_;
}

void MissionController::Handle(const Message& message) {
    // Below COUNT_FROM_PASSED passed levels both message types are dropped, the reset at a level
    // start included.
    if (!missionProgresses_ || PassedLevels() < missions::COUNT_FROM_PASSED)
        return;
    if (message.type == KivMessageType::OnGameStart) {
        ResetProgressChange();
        return;
    }
    if (message.type != KivMessageType::OnProgressingMission)
        return;
    const int* id = message.Get<int>(0);
    const int* amount = message.Get<int>(1);
    if (!id || !amount) {
        engine::LogWarning("a mission progress message without a mission id and an amount is ignored");
        return;
    }
    missions::Count(
        *missionProgresses_, progressChanges, *id, *amount,
        [this](int mission) { return GetMission(mission); },
        [](const MissionSO& mission) { return mission.IsUnlock(); });
    // The list belongs to the record, so saving the game data keeps the new counts. This runs even
    // when Count changed nothing.
    if (auto* data = DataController::Instance(); data && data->HasGameData())
        data->SaveData();
}

} // namespace brellow
