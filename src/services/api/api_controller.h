#pragma once
// The tracking server's client: level and purchase events posted one way (the reply is only logged),
// and gift-code redemption for the gift-code screen. Nothing is posted from a test device, except
// gift codes.
#include "foundation/util/registered_controller.h"
#include "platform/device.h"
#include "platform/http.h"
#include "services/api/tracking_records.h"

#include <functional>
#include <string>

namespace brellow {

struct ApiConnections {
    platform::HttpClient* http = nullptr;
    std::string baseUrl; // the tracking server, "https://..." (or http:// on this machine)
    platform::DeviceInfo device;
    // The player's class (0 to 6); none: 0.
    std::function<int()> playerClass;
};

class APIController : public RegisteredController<APIController> {
    COMPONENT(APIController, RegisteredController<APIController>)
public:
    static constexpr const char* TRACK_LEVEL_URL = "/api/user/event";
    static constexpr const char* GIFT_CODE_URL = "/api/giftcodev2/check";
    static constexpr const char* SERVER_ERROR = "Server error!";
    static constexpr int SUBSCRIPTION_GIFT = 2;
    static constexpr int REFUSED = 1;
    // Real seconds a gift code's answer may take. The screen stops waiting for it after 15 s, and an
    // answer that comes later still counts.
    static constexpr double GIFT_CODE_TIMEOUT = 60;

    static void Connect(ApiConnections connections);
    static const ApiConnections& Connections();

    // The records, filled with who sends. A level record also names the signed-in accounts.
    static DeviceInfoTracking MakeDeviceInfo();
    static LevelTracking MakeLevelTracking(std::string name, std::string value, int num);
    static IAPTracking MakeIAPTracking(std::string name, std::string value, int num, std::string numstr);
    static GiftCodeRequest MakeGiftCodeRequest(std::string giftCode);

    void TrackLevel(const LevelTracking& data);
    void TrackIAP(const IAPTracking& data);
    void PostData(std::string request, std::string url);
    void RedeemGiftCode(std::string giftCode, std::function<void(const Pack&)> successCallback,
                        std::function<void(const std::string&)> errorCallback);

protected:
    void Register() override {}

private:
    engine::Async<> IEPostPlayerInfo(std::string strRequest, std::string strUrl);
    engine::Async<> IERedeem(std::string body, std::function<void(const Pack&)> successCallback,
                             std::function<void(const std::string&)> errorCallback);
};

} // namespace brellow
