#pragma once
// The records posted to the tracking server, and the gift-code exchange. Their fields are their JSON
// keys, in this order: who sends first (app, device, platform, player class), then what happened.
#include "engine/core/reflect.h"
#include "foundation/tables/pack.h"
#include "platform/device.h"

#include <string>

namespace brellow {

// Who sends. Filled by MakeDeviceInfo.
struct DeviceInfoTracking {
    std::string appId;
    std::string deviceId;
    std::string version;
    std::string os; // "1" on android, else "2"
    std::string deviceName;
    std::string facebookId = "null";
    std::string firebaseId = "null";
    int iapType = 0; // the player's class, 0 to 6
    RECORD(DeviceInfoTracking, appId, deviceId, version, os, deviceName, facebookId, firebaseId, iapType)
};

// A level event: "start", "firstwin", "win", "lose", "quit".
struct LevelTracking : DeviceInfoTracking {
    std::string name;  // the level's key, "2_15"
    std::string value; // the event
    int num = 0;
    DERIVED_RECORD(LevelTracking, DeviceInfoTracking, name, value, num)
};

// A purchase event: "iapstart", "iapsuccess", "iapfailed".
struct IAPTracking : DeviceInfoTracking {
    std::string name; // the store product id
    std::string value;
    int num = 0;
    std::string numstr;
    DERIVED_RECORD(IAPTracking, DeviceInfoTracking, name, value, num, numstr)
};

struct GiftCodeRequest {
    std::string appId;
    std::string deviceId;
    int os = 2; // 1 on android, else 2
    std::string code;
    RECORD(GiftCodeRequest, appId, deviceId, os, code)
};

struct GiftCodeData {
    Pack gift;
    int giftType = 0; // 2: the subscription reward
    std::string message;
    RECORD(GiftCodeData, gift, giftType, message)
};

struct GiftCodeResult {
    int code = 0; // 1: refused
    GiftCodeData result;
    RECORD(GiftCodeResult, code, result)
};

// "1" for android (in any case), else "2".
std::string PlatformNumber(const std::string& osName);
// A price as the store's reports write it: two decimals, thousands grouped ("1,234.50").
std::string FormatPriceN2(double price);

} // namespace brellow
