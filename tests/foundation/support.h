/*
 * Sets up a complete little game for one test and checks it when the test ends. Constructing a
 * World points the shared Services() at its own fakes and registers two scenes, but loads neither,
 * so a test can first change prefs, remote values, patches or the save. Boot then loads the
 * controllers and runs frames until the save's delay is over. Services() holds plain pointers into
 * the World, so one World has to end before the next begins.
 */
#pragma once
// A small world for the foundation's tests: an engine, the player's folder and preferences, the
// built-in tables of data/, remote values set by the test, and the boot scene's controllers.
#include "../platform/support.h"
#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/boost_data.h"
#include "foundation/tables/gift_box_data.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/iap_pack_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/tables/market_data.h"
#include "foundation/tables/skin_data.h"
#include "foundation/tables/spin_data.h"
#include "foundation/util/text_assets.h"
#include "foundation/util/utils.h"
#include "testpaths/test_paths.h"

#include <gtest/gtest.h>
#include <map>

namespace brellow::test {

using platform::test::LogCapture;
using platform::test::TempFolder;

class FakeRemote final : public RemoteValues {
public:
    std::map<std::string, std::string> values;
    bool fetched = true;
    // An unfinished fetch, a missing key and an empty text all give the same answer, nullopt.
    std::optional<std::string> Value(std::string_view key) const override {
        auto it = values.find(std::string(key));
        if (!fetched || it == values.end() || it->second.empty())
            return std::nullopt;
        return it->second;
    }
    std::vector<std::pair<std::string, std::string>>
    ValuesWithKeyContaining(std::string_view part) const override {
        // The part may stand anywhere in the key, and the pairs come out in key order because the
        // map is sorted.
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& [k, v] : values)
            if (k.find(part) != std::string::npos)
                out.emplace_back(k, v);
        return out;
    }
};

// The built-in tables, with single assets replaced by the test.
class PatchedAssets final : public TextAssets {
public:
    explicit PatchedAssets(std::filesystem::path folder) : files_(std::move(folder)) {}
    std::map<std::string, std::string> patches;
    // A patch is found by the exact asset name, folder included and extension left out, as in
    // "HotelsData/hotel_1". List doesn't look at the patches.
    std::optional<std::string> Load(std::string_view name) const override {
        if (auto it = patches.find(std::string(name)); it != patches.end())
            return it->second;
        return files_.Load(name);
    }
    std::vector<std::string> List(std::string_view folder) const override { return files_.List(folder); }

private:
    FolderTextAssets files_;
};

inline std::filesystem::path SourceDir() {
    return testpaths::SourceDir();
}

struct World {
    // Declared before folder, whose initialiser may emplace it, and so destroyed after the members
    // that use its path.
    std::optional<TempFolder> own;
    std::filesystem::path folder; // the player's folder: a fresh one unless given
    platform::DataFolder data;
    platform::MemoryPreferences prefs;
    PatchedAssets assets{SourceDir() / "data"};
    FakeRemote remote;
    engine::Engine engine;
    std::filesystem::path savePath;

    // localNow is in local seconds since the start of 2000, the unit Utils::ConvertToUnixTime
    // returns.
    explicit World(double localNow = 851212345.25, const std::filesystem::path& playerFolder = {})
        : folder(playerFolder.empty() ? own.emplace().path : playerFolder),
          data(*platform::DataFolder::Open(folder)), engine(engine::Engine::Config{1, localNow}),
          savePath(folder / "data.dat") {
        // Error counts and services are global, so what an earlier test left there is cleared
        // before this World's pointers go in.
        engine::ResetErrorCounts();
        ResetServices();
        auto& s = Services();
        s.preferences = &prefs;
        s.dataFolder = &data;
        s.assets = &assets;
        s.remote = &remote;
        engine.RegisterScene("Boot", [](engine::Scene& scene) {
            auto* root = scene.CreateRoot("Controllers");
            root->AddComponent<MessageManager>();
            root->AddComponent<HotelDataController>();
            root->AddComponent<BoostDataController>();
            root->AddComponent<GiftBoxData>();
            root->AddComponent<IAPPackController>();
            root->AddComponent<LevelDataController>();
            root->AddComponent<SpinDataController>();
            root->AddComponent<MarketDataController>();
            root->AddComponent<DataController>();
        });
        // The skins are registered here and not in Boot: a test has to load "Lobby" before it uses
        // SkinDataController::Instance().
        engine.RegisterScene("Lobby", [](engine::Scene& scene) {
            scene.CreateRoot("Skins")->AddComponent<SkinDataController>();
        });
    }
    // Errors a test expects are allowed with engine::AllowError; any other fails it.
    ~World() {
        EXPECT_EQ(engine::UnexpectedErrorCount(), 0) << "an error nobody expected was logged";
        // The members are still alive here, so the services let go of them before they are
        // destroyed.
        ResetServices();
    }

    // Loads the boot scene and lets the save load; returns the data controller.
    DataController& Boot() {
        engine.LoadScene("Boot");
        Frames(DataController::LOAD_DELAY + 0.1);
        return DataController::Required();
    }
    // The number of frames is rounded up: 0.05 seconds at 1/30 runs two frames, about 0.067
    // seconds. Zero seconds runs none, and step must be above zero for the loop to end.
    void Frames(double seconds, double step = 1.0 / 30) {
        for (double t = 0; t < seconds; t += step)
            engine.Frame(step);
    }
    // ASSERT_TRUE needs a void function and leaves only this one, so the calling test goes on
    // after a failed write.
    void WriteSave(const std::string& bytes) { ASSERT_TRUE(platform::WriteFileAtomic(savePath, bytes)); }
    // Call it only when the save exists, since the optional is dereferenced directly.
    std::string ReadSave() { return *platform::ReadFile(savePath); }
};

} // namespace brellow::test
