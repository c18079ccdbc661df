// Any text as every value of the remote configuration, read by the tables that take one and not
// covered by the design tables' target: the player classes, the wheel's weights and packs, the
// losing-streak helpers, the free-gem ladder, the mission targets, the test devices and the version
// on the store. Reading never crashes, hangs or allocates without bound, and what a table gives can be
// played: a value that can't is refused and the built-in table serves.
#include "engine/core/json.h"
#include "fuzz_game.h"
#include "liveops/missions/mission_controller.h"
#include "liveops/wheel/lucky_wheel.h"
#include "monetization/classify/player_classify_controller.h"
#include "screens/settings/settings_services.h"
#include "screens/shop/free_gem/ladder_rules.h"
#include "services/backend/firebase_service_controller.h"
#include "simulation/help/pass_helper_controller.h"

using namespace brellow;

namespace {

// The same text for every key.
class AnyValue final : public RemoteValues {
public:
    std::string text;
    std::optional<std::string> Value(std::string_view) const override {
        return text.empty() ? std::nullopt : std::optional<std::string>(text);
    }
    std::vector<std::pair<std::string, std::string>>
    ValuesWithKeyContaining(std::string_view part) const override {
        return {{std::string(part), text}};
    }
};

struct World {
    AnyValue remote;
    fuzz::Game game{[this](engine::Object& root) {
        Services().remote = &remote;
        root.AddComponent<PlayerClassifyController>();
        root.AddComponent<SpinDataController>();
        root.AddComponent<PassHelperController>();
        root.AddComponent<MissionController>();
    }};

    World() { game.controller->LoadNow(); }

    void Read() {
        auto* classes = PlayerClassifyController::Instance();
        classes->LoadData();
        for (float spent : {0.0f, 15.0f, 1e9f}) {
            game.prefs.SetFloat(PlayerClassifyController::TOTAL_IAP_SPENDED, spent);
            const int k = classes->GetPlayerClassifyLevel();
            if (k < 0 || k > 6)
                std::abort();
            classes->GetAdsSettings();
            classes->GetAdsFullCondition();
        }

        LuckyWheelRatio ratio;
        auto* spins = SpinDataController::Instance();
        spins->LoadTable();
        if (ReadLuckyWheelRatio(ratio))
            for (int r = 0; r < wheel::DRAW_RANGE; r += 7) {
                const int sector = wheel::SectorForDraw(ratio.ratio, r);
                if (sector < 0 || sector >= wheel::SECTORS ||
                    static_cast<size_t>(sector) >= spins->spinPacks.packs.size())
                    std::abort(); // every sector it lands on has a pack to give
                wheel::SectorLabelOf(spins->spinPacks.packs[static_cast<size_t>(sector)]);
            }

        auto* helpers = PassHelperController::Instance();
        helpers->LoadTable();
        for (int lost = 0; lost < 8; ++lost)
            helpers->GetHelperData(lost);
        PassHelperController::Current();

        if (Packs ladder; ReadAdRewards(ladder)) {
            if (ladder.packs.size() < LADDER_STEPS)
                std::abort(); // a pack for every step
            for (const auto& pack : ladder.packs)
                AdRewardStepLook(pack);
        }

        auto* missions = MissionController::Instance();
        missions->InitRemoteConfig();
        for (const auto& mission : missions->missionDefinitions)
            if (mission.target < 1)
                std::abort(); // a mission is always something left to do

        TestIdCollection ids;
        std::string error;
        engine::ParseJson(remote.text, ids, error);
        IsNewerVersion("1.0.0", remote.text);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static World* world = new World();
    world->remote.text.assign(reinterpret_cast<const char*>(bytes), size);
    world->Read();
    return 0;
}
