#include "foundation/save/save_file.h"
#include "platform/files.h"
#include "support.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/stat.h>

using namespace brellow;
using namespace brellow::test;
using engine::LogLevel;

namespace {

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int32_t IntAt(const std::string& b, size_t at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return static_cast<int32_t>(u);
}

// Reads a save file by its byte layout alone, without the game's reader.
std::string DecodeByTheTable(const std::string& b) {
    EXPECT_EQ(b[0], 0x00);
    EXPECT_EQ(IntAt(b, 1), 1);
    EXPECT_EQ(IntAt(b, 5), -1);
    EXPECT_EQ(IntAt(b, 9), 1);
    EXPECT_EQ(IntAt(b, 13), 0);
    EXPECT_EQ(b[17], 0x06);
    EXPECT_EQ(IntAt(b, 18), 1);
    size_t at = 22, n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<uint8_t>(b[at++]);
        n |= static_cast<size_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    EXPECT_EQ(b.size(), at + n + 1) << "nothing follows the end record";
    EXPECT_EQ(static_cast<uint8_t>(b.back()), 0x0B);
    std::string json = b.substr(at, n);
    const std::string key = "PlumRover";
    for (size_t i = 0; i < json.size(); ++i) {
        EXPECT_LT(static_cast<uint8_t>(json[i]), 0x80) << "one byte per unit";
        json[i] = static_cast<char>(json[i] ^ key[i % key.size()]);
    }
    return json;
}

TEST(SaveFile, AFileMadeByHandFromTheByteTableLoads) {
    World w;
    const std::string fixture = FileBytes(SourceDir() / "tests/foundation/fixtures/data.dat");
    ASSERT_EQ(fixture.substr(22, 2), "\xD2\x05") << "a 722-byte text takes two length bytes";
    w.WriteSave(fixture);
    LogCapture log;
    auto& data = w.Boot();
    ASSERT_TRUE(data.HasGameData());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    GameData& d = data.gameData();
    EXPECT_EQ(d.heart, 3);
    EXPECT_EQ(d.coin, 1234);
    EXPECT_EQ(d.gem, 56);
    EXPECT_EQ(d.heartTimeStamp, 851210000.5);
    EXPECT_EQ(d.firstDayTimeStamp, 850000000.125);
    // One count per hotel of the tables, the saved one first.
    ASSERT_EQ(d.levelsDoneByHotel.size(), HotelDataController::Instance()->hotelsData.size());
    EXPECT_EQ(d.levelsDoneByHotel[0], 4);
    EXPECT_EQ(d.skins, (std::vector<int>{0, 1}));
    ASSERT_EQ(d.missionProgresses.size(), 1u);
    EXPECT_EQ(d.missionProgresses[0].time, 362);
    // Brought in line with the tables: saved items keep their progress, unknown ones go, the rest
    // come in at their start level; the two saved boosts stay and the other three arrive.
    ASSERT_NE(d.GetItem(1200), nullptr);
    EXPECT_EQ(d.GetItem(1200)->level, 3);
    EXPECT_EQ(d.GetItem(1200)->timeStamp, 851300000.5);
    EXPECT_EQ(d.GetItem(1100)->level, 2);
    EXPECT_EQ(d.GetItem(1999), nullptr);
    EXPECT_EQ(d.GetItem(1010)->level, 1);
    ASSERT_EQ(d.boosts.size(), 5u);
    EXPECT_EQ(d.GetBoost(1000000)->quantity, 4);
    EXPECT_EQ(d.GetBoost(2000000)->quantity, 0);
    EXPECT_EQ(d.GetBoost(5000000)->quantity, 3);
    EXPECT_TRUE(d.GetBoost(5000000)->firstTime);
    EXPECT_EQ(w.ReadSave(), fixture) << "loading doesn't write";
    EXPECT_EQ(LevelDataController::Instance()->currentLevel->id, 5);
}

TEST(SaveFile, AWrittenFileDecodesByTheByteTable) {
    World w;
    auto& data = w.Boot();
    data.gameData().packsHaveBuy.push_back("com.lumetra.brellow.restaurant.gems2");
    data.SetCoin(77);
    const std::string json = DecodeByTheTable(w.ReadSave());
    ASSERT_GT(json.size(), 300u);
    EXPECT_TRUE(json.starts_with("{\"heart\":5,\"unlimitedHeartDuration\":0,\"coin\":77,\"gem\":0,"
                                 "\"lostCount\":0,\"heartTimeStamp\":"))
        << json.substr(0, 120);
    // Every field's key, in field order, and nothing else.
    const char* keys[] = {"heart",
                          "unlimitedHeartDuration",
                          "coin",
                          "gem",
                          "lostCount",
                          "heartTimeStamp",
                          "unlimitedHeartTimeStamp",
                          "firstDayTimeStamp",
                          "boosts",
                          "items",
                          "tutorialsData",
                          "dayPlayed",
                          "hasSubscribe",
                          "eventProgresses",
                          "missionProgresses",
                          "giftBoxData",
                          "packsHaveBuy",
                          "progressSales",
                          "skins",
                          "haveUnlockInstantUpgrade",
                          "levelsDoneByHotel",
                          "grantedTransactions"};
    auto parsed = engine::Json::parse(json);
    ASSERT_EQ(parsed.size(), std::size(keys));
    size_t i = 0;
    for (auto& [key, value] : parsed.items())
        EXPECT_EQ(key, keys[i++]);
    EXPECT_EQ(parsed["packsHaveBuy"][0], "com.lumetra.brellow.restaurant.gems2");
    EXPECT_EQ(parsed["heartTimeStamp"].get<double>(), data.gameData().heartTimeStamp) << "full precision";
    EXPECT_EQ(parsed["items"][0], (engine::Json{{"id", 1200}, {"level", 1}, {"timeStamp", 0}}));
    EXPECT_EQ(json.find(' '), std::string::npos) << "written compactly";
}

// The record's text as a JSON tree dumps it: what the save wrote before it wrote the text directly.
std::string TreeJson(const GameData& data) {
    return engine::ToJson(data).dump(-1, ' ', true, engine::Json::error_handler_t::replace);
}

// A record with every field in use and values at the edges of their formats.
GameData EveryField() {
    GameData d;
    d.heart = 3;
    d.unlimitedHeartDuration = INT_MAX;
    d.coin = INT_MIN;
    d.gem = -1;
    d.lostCount = 0;
    d.heartTimeStamp = 851210000.5;
    d.unlimitedHeartTimeStamp = 0.1;
    d.firstDayTimeStamp = -0.0;
    d.boosts = {{1000000, 4, false}, {2000000, 0, true}};
    d.items = {{1200, 3, 851300000.25}, {1100, 2, 1e-7}, {1010, 1, 1e21}, {1011, 5, 123456789012345680.0}};
    d.dayPlayed = {20261231, 20270101};
    d.hasSubscribe = true;
    d.eventProgresses = {{7, 2, 3, {1, 0, 1}, 86400, 851000000.75, false}, {8, 0, 0, {}, 0, 0, true}};
    d.missionProgresses = {{3, MissionType::Daily, 12, 365, true}};
    d.giftBoxData.arrGiftBoxHotel = {{1, {{5, {{0, 100}, {6000000, 3600}}}, {10, {}}}}, {2, {}}};
    d.packsHaveBuy = {"com.lumetra.brellow.restaurant.gems2",
                      "",
                      "quote\" back\\slash /",
                      "tab\tline\n\x01\x7F",
                      "H\xC3\xB4tel \xF0\x9F\x8D\xB0",
                      "cut \xC3 and \xFF bad"};
    d.progressSales = {{2, 3, 1.1f, {4, 5}}, {0, 0, -3.4e38f, {}}};
    d.skins = {0, 1};
    d.haveUnlockInstantUpgrade = true;
    d.levelsDoneByHotel = {10, 4, 0};
    d.grantedTransactions = {"1000000812345678", "GPA.3345-1234-5678-90123"};
    return d;
}

// The text is written without a tree, and must stay byte for byte what the tree wrote: old files are
// compared with new ones, and the cloud copy is the same text.
TEST(SaveFile, TheRecordsTextIsWhatItsJsonTreeDumps) {
    World w;
    auto& data = w.Boot();
    std::vector<GameData> records = {GameData{}, data.gameData(), EveryField()};
    const double doubles[] = {0,
                              1,
                              -1,
                              0.5,
                              1.0 / 3,
                              2.0 / 3,
                              1e15,
                              1e16,
                              999999999999999.9,
                              123456789.123456789,
                              1e-4,
                              1.5e-5,
                              5e-324,
                              2.2250738585072014e-308,
                              DBL_MAX,
                              -DBL_MAX,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (double v : doubles) {
        GameData d;
        d.heartTimeStamp = v;
        d.items = {{1, 1, -v}};
        records.push_back(d);
    }
    const float floats[] = {0.1f, 1.1f, 3.4028235e38f, 1e-45f, 16777217.0f, 1234.5678f};
    for (float v : floats) {
        GameData d;
        d.progressSales = {{1, 1, v, {}}, {1, 1, -v, {}}};
        records.push_back(d);
    }
    for (int v : {INT_MIN, INT_MIN + 1, -10, 9, 10, 99, 100, INT_MAX}) {
        GameData d;
        d.coin = v;
        d.dayPlayed = {v, ~v}; // ~v is -v - 1, also for INT_MIN
        records.push_back(d);
    }
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(GameDataJson(records[i]), TreeJson(records[i])) << "record " << i;
        const std::string scrambled = WriteStringStream(
            Utf16ToUtf8(Utils::XOROperator(Utf8ToUtf16(TreeJson(records[i])), u"PlumRover")));
        EXPECT_EQ(EncodeSaveFile(records[i], "PlumRover"), scrambled) << "record " << i;
    }
}

// The bytes of EveryField's save as the game wrote it when it still went through a JSON tree.
TEST(SaveFile, TheSaveOfARecordKeepsItsStoredBytes) {
    const std::string stored = FileBytes(SourceDir() / "tests/foundation/fixtures/every_field.dat");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(EncodeSaveFile(EveryField(), "PlumRover"), stored);
    GameData back;
    std::string error;
    ASSERT_TRUE(DecodeSaveFile(stored, "PlumRover", back, error)) << error;
    EXPECT_EQ(back.coin, INT_MIN);
    EXPECT_EQ(back.items[3].timeStamp, 123456789012345680.0);
    EXPECT_EQ(back.packsHaveBuy[4], "H\xC3\xB4tel \xF0\x9F\x8D\xB0");
    EXPECT_EQ(back.packsHaveBuy[5], "cut \xEF\xBF\xBD and \xEF\xBF\xBD bad") << "bad UTF-8 is replaced";
    EXPECT_EQ(back.progressSales[0].timeStamp, 1.1f);
    EXPECT_EQ(EncodeSaveFile(back, "PlumRover"), stored) << "a record read back writes the same bytes";
}

// A damaged or foreign file: a new record and an error, and the file kept under another name so that the
// new record's first save can't destroy it.
TEST(SaveFile, AnUnreadableFileIsKeptAsideAndANewRecordStarts) {
    GameData sample;
    sample.coin = 900;
    const std::string good = EncodeSaveFile(sample, "PlumRover");
    const std::string cases[] = {
        "",                                                            // nothing
        good.substr(0, good.size() / 2),                               // cut short
        good.substr(0, good.size() - 1),                               // no end record
        std::string("\x01") + good.substr(1),                          // not a stream header
        good.substr(0, 17) + "\x07" + good.substr(18),                 // another kind of object
        good.substr(0, 22) + "\xFF\xFF\xFF\xFF\x07" + good.substr(24), // a length past the end
        EncodeSaveFile(sample, "OtherKey!"),                           // another key: not JSON
        WriteStringStream(Utils::XOROperator("[1,2,3]", "PlumRover")), // JSON, not a record
        WriteStringStream(Utils::XOROperator("{\"coin\":\"many\"}", "PlumRover")),
    };
    for (const auto& bytes : cases) {
        World w;
        w.WriteSave(bytes);
        LogCapture log;
        engine::AllowError("the save file can't be read");
        auto& data = w.Boot();
        ASSERT_TRUE(data.HasGameData());
        EXPECT_EQ(data.Coin(), 0);
        EXPECT_EQ(data.Heart(), 5);
        EXPECT_EQ(log.Count(LogLevel::Error, "the save file can't be read"), 1) << bytes.size();
        EXPECT_EQ(FileBytes(w.folder / "data.dat.damaged-1"), bytes);
        EXPECT_FALSE(std::filesystem::exists(w.savePath));
        data.SetCoin(5);
        EXPECT_EQ(FileBytes(w.folder / "data.dat.damaged-1"), bytes) << "the first save leaves it alone";
        GameData back;
        std::string error;
        ASSERT_TRUE(DecodeSaveFile(w.ReadSave(), "PlumRover", back, error)) << error;
        EXPECT_EQ(back.coin, 5);
    }
}

// The same bytes aren't written twice, but the save still counts for the cloud copy.
TEST(SaveFile, ASaveOfTheBytesOnDiskSkipsTheWriteButArmsTheUpload) {
    World w;
    auto& data = w.Boot();
    data.SetCoin(10);
    ASSERT_TRUE(platform::FinishWrites(w.savePath));
    struct stat first {};
    ASSERT_EQ(stat(w.savePath.c_str(), &first), 0);
    data.isDataDirty = false;
    w.Frames(1);
    ASSERT_TRUE(data.SaveData());
    struct stat second {};
    ASSERT_EQ(stat(w.savePath.c_str(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino) << "an atomic replace would have made a new file";
    EXPECT_TRUE(data.isDataDirty);
    EXPECT_NEAR(data.timeStamp, w.engine.time().time, 1e-9);
    data.SetCoin(11);
    ASSERT_TRUE(platform::FinishWrites(w.savePath));
    ASSERT_EQ(stat(w.savePath.c_str(), &second), 0);
    EXPECT_NE(first.st_ino, second.st_ino);
}

// A failed write isn't retried; the record keeps the change and the upload isn't armed by it.
TEST(SaveFile, AFailedWriteIsReportedAndChangesNothingElse) {
    World w;
    auto& data = w.Boot();
    data.SetCoin(10);
    const double stamp = data.timeStamp;
    data.isDataDirty = false;
    data.dataPath = (w.folder / "gone" / "data.dat").string();
    LogCapture log;
    engine::AllowError("the save file can't be written");
    data.SetCoin(20);
    EXPECT_EQ(log.Count(LogLevel::Error, "the save file can't be written"), 1);
    EXPECT_EQ(data.Coin(), 20);
    EXPECT_FALSE(data.isDataDirty);
    EXPECT_EQ(data.timeStamp, stamp);
    EXPECT_FALSE(data.SaveData());
}

} // namespace
