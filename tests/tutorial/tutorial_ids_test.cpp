// The tutorials as the game's files set them up: every tutorial and tip keeps an id of its own in the
// list of those shown, every tip the boot scene declares listens, and every station on the guests' way
// in any hotel has its tip for the first guest who asks for it.
#include "../foundation/support.h"
#include "engine/core/json.h"
#include "simulation/stations/float_storage.h"
#include "simulation/stations/flower_garden.h"
#include "simulation/stations/taxi_stand.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace brellow::test {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every element `tag` (a regex for the element's name) of `text`, with its attributes.
struct Element {
    std::string name;
    std::map<std::string, std::string> fields;
    std::optional<int> Int(const std::string& field) const {
        auto it = fields.find(field);
        return it == fields.end() ? std::nullopt : std::optional<int>(std::stoi(it->second));
    }
};
std::vector<Element> Elements(const std::string& text, const std::string& tag) {
    std::vector<Element> found;
    const std::regex element("<(" + tag + R"()\s([^>]*)>)");
    const std::regex field(R"re((\w+)="([^"]*)")re");
    for (std::sregex_iterator it(text.begin(), text.end(), element), end; it != end; ++it) {
        Element e{(*it)[1], {}};
        const std::string fields = (*it)[2];
        for (std::sregex_iterator f(fields.begin(), fields.end(), field); f != end; ++f)
            e.fields[(*f)[1]] = (*f)[2];
        found.push_back(std::move(e));
    }
    return found;
}

std::vector<fs::path> XmlFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() == ".xml")
            files.push_back(e.path());
    return files;
}

TEST(TutorialIds, EveryTutorialAndTipKeepsAnIdOfItsOwn) {
    // Two tutorials under one id: whichever starts first marks the other as shown, and it never shows.
    std::map<int, std::string> holders;
    for (const char* folder : {"assets/scenes", "assets/templates"})
        for (auto& file : XmlFiles(SourceDir() / folder))
            for (auto& holder : Elements(Read(file), "TutorialHolder")) {
                ASSERT_TRUE(holder.Int("id")) << file;
                const int id = *holder.Int("id");
                const std::string where = file.filename().string() + " at level " + holder.fields["level"];
                EXPECT_TRUE(holders.emplace(id, where).second)
                    << "tutorial " << id << " of " << where << " shares its id with " << holders[id];
            }
    EXPECT_GE(holders.size(), 13u) << "Paris's tutorials were not found";

    const std::string boot = Read(SourceDir() / "assets/scenes/Boot.xml");
    std::set<int> tips;
    for (auto& tip : Elements(boot, R"(GamePlay\w*Tutorial)")) {
        ASSERT_TRUE(tip.Int("id"));
        EXPECT_TRUE(tips.insert(*tip.Int("id")).second) << "two tips share id " << *tip.Int("id");
    }
}

TEST(TutorialIds, EveryDeclaredTipListensAndNamesSomethingGuestsAskFor) {
    const std::string boot = Read(SourceDir() / "assets/scenes/Boot.xml");
    const auto managers = Elements(boot, "EventManager");
    ASSERT_EQ(managers.size(), 1u);
    std::set<std::string> listed;
    std::stringstream names(managers[0].fields.at("registerEvents"));
    for (std::string name; std::getline(names, name, ',');) {
        name.erase(0, name.find_first_not_of(' '));
        EXPECT_TRUE(listed.insert(name).second) << name << " is listed twice";
    }
    // Each trigger sits in EventManager/Triggers under the name it is listed by.
    const std::regex trigger(R"re(<object name="(\w+)"><(GamePlay\w*Tutorial)\s[^>]*>)re");
    std::set<std::string> declared;
    for (std::sregex_iterator it(boot.begin(), boot.end(), trigger), end; it != end; ++it)
        declared.insert("EventManager/Triggers/" + (*it)[1].str());
    EXPECT_EQ(listed, declared) << "a trigger that isn't listed never fires; a listed name without one "
                                   "is a missing link";

    // What guests ask for: the levels' orders and the requests of the stations on their way.
    std::set<int> asked;
    for (auto& e : fs::directory_iterator(SourceDir() / "data/LevelsData")) {
        const auto level = engine::Json::parse(Read(e.path()));
        for (auto& order : level.at("orders"))
            for (auto& id : order.at("orderIds"))
                asked.insert(id.get<int>());
    }
    for (auto& file : XmlFiles(SourceDir() / "assets/scenes"))
        for (auto& station : Elements(Read(file), R"(\w+)"))
            if (auto id = station.Int("itemId"))
                asked.insert(*id);
    asked.insert({FlowerGarden::FLOWER, FloatStorage::FLOAT, TaxiMachine::TAXI});
    for (auto& tip : Elements(boot, "GamePlayOrderTutorial"))
        EXPECT_TRUE(asked.count(tip.Int("orderId").value_or(-1)))
            << "tip " << tip.fields["id"] << " waits for order " << tip.fields["orderId"]
            << ", which no guest asks for";
}

TEST(TutorialIds, EveryStationOnTheGuestsWayHasItsFirstOrderTip) {
    // A new hotel's station before check-in, before the first order, after the last or after
    // check-out is new to the player; its first guest brings the concierge's word on it.
    std::set<int> tipped;
    for (auto& tip : Elements(Read(SourceDir() / "assets/scenes/Boot.xml"), "GamePlayOrderTutorial"))
        tipped.insert(tip.Int("orderId").value_or(-1));
    const std::map<std::string, int> defaults = {{"FlowerGarden", FlowerGarden::FLOWER},
                                                 {"FloatStorage", FloatStorage::FLOAT},
                                                 {"TaxiMachine", TaxiMachine::TAXI}};
    int stations = 0;
    for (auto& file : XmlFiles(SourceDir() / "assets/scenes"))
        for (auto& station : Elements(
                 Read(file),
                 "FlowerGarden|FloatStorage|SouvenirStall|WelcomeGate|SimplePreCheckInMachine|TaxiMachine")) {
            ++stations;
            auto item = station.Int("itemId");
            if (!item && defaults.count(station.name))
                item = defaults.at(station.name);
            ASSERT_TRUE(item) << station.name << " in " << file.filename();
            EXPECT_TRUE(tipped.count(*item))
                << station.name << " " << station.fields["id"] << " of " << file.filename()
                << ": no tip for its first guest (item " << *item << ")";
        }
    EXPECT_GE(stations, 9) << "the hotels' stations on the guests' way were not found";
}

} // namespace
} // namespace brellow::test
