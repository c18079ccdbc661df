/*
 * Builds the records that the tracking server takes and sends them as JSON over one shared HTTP
 * connection. The makers stamp their records with the app and device from the file-wide
 * connections, so Connect has to run first; until then posts are dropped with a warning. A
 * tracking event goes through PostData into a coroutine that logs the outcome, while a gift code
 * has its own coroutine, which hands the answer to one of two callbacks.
 */
#include "services/api/api_controller.h"

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "foundation/save/data_controller.h"
#include "foundation/util/services.h"
#include "services/account/account_links.h"
#include "services/backend/firebase_service_controller.h"

namespace brellow {
namespace {
ApiConnections gConnections;

// Both account ids are the text "null" here, so a maker that knows a signed-in account has to set
// it after this call, as MakeLevelTracking does.
void FillWho(DeviceInfoTracking& record) {
    const auto& c = gConnections;
    record.appId = Services().settings.appId;
    record.deviceId = c.device.uniqueId;
    record.version = c.device.appVersion;
    record.os = PlatformNumber(c.device.osName);
    record.deviceName = c.device.model;
    record.facebookId = "null";
    record.firebaseId = "null";
    record.iapType = c.playerClass ? c.playerClass() : 0;
}

platform::HttpRequest JsonPost(std::string url, std::string body) {
    platform::HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers = {{"Content-Type", "application/json"}};
    request.body = std::move(body);
    return request;
}
} // namespace

void APIController::Connect(ApiConnections connections) {
    gConnections = std::move(connections);
}

const ApiConnections& APIController::Connections() {
    return gConnections;
}

DeviceInfoTracking APIController::MakeDeviceInfo() {
    DeviceInfoTracking record;
    FillWho(record);
    return record;
}

LevelTracking APIController::MakeLevelTracking(std::string name, std::string value, int num) {
    LevelTracking record;
    FillWho(record);
    record.name = std::move(name);
    record.value = std::move(value);
    record.num = num;
    // An id is replaced only for an account signed in at this moment; otherwise the "null" from
    // FillWho is what gets sent.
    if (auto* social = Accounts().social; social && social->IsLoggedIn())
        record.facebookId = social->UserId();
    if (auto* backend = FirebaseServiceController::Instance(); backend && backend->firebaseUser)
        record.firebaseId = backend->firebaseUser->userId;
    return record;
}

IAPTracking APIController::MakeIAPTracking(std::string name, std::string value, int num, std::string numstr) {
    IAPTracking record;
    FillWho(record);
    record.name = std::move(name);
    record.value = std::move(value);
    record.num = num;
    record.numstr = std::move(numstr);
    return record;
}

GiftCodeRequest APIController::MakeGiftCodeRequest(std::string giftCode) {
    GiftCodeRequest request;
    request.appId = Services().settings.appId;
    request.deviceId = gConnections.device.uniqueId;
    // This request carries the platform as a number, where the tracking records carry text:
    // "Android" gives "1" and then 1, "iOS" gives "2" and then 2.
    request.os = PlatformNumber(gConnections.device.osName) == "1" ? 1 : 2;
    request.code = std::move(giftCode);
    return request;
}

void APIController::TrackLevel(const LevelTracking& data) {
    if (FirebaseServiceController::IsTestDevice())
        return;
    PostData(engine::WriteJson(data), gConnections.baseUrl + TRACK_LEVEL_URL);
}

void APIController::TrackIAP(const IAPTracking& data) {
    if (FirebaseServiceController::IsTestDevice())
        return;
    PostData(engine::WriteJson(data), gConnections.baseUrl + TRACK_LEVEL_URL);
}

void APIController::PostData(std::string request, std::string url) {
    if (!gConnections.http) {
        engine::LogWarning("Error : no connection to the tracking server");
        return;
    }
    StartAsync(IEPostPlayerInfo(std::move(request), std::move(url)));
}

// Takes its strings by value because it outlives the caller's locals while it waits for the reply.
// It uses http without a check: PostData has already turned null away.
engine::Async<> APIController::IEPostPlayerInfo(std::string strRequest, std::string strUrl) {
    const platform::HttpResponse reply =
        co_await gConnections.http->Send(JsonPost(std::move(strUrl), std::move(strRequest)));
    if (!reply.ok())
        engine::LogWarning("Error : " + reply.error);
    else
        engine::LogInfo("Form upload complete!");
}

// Without a connection the error callback runs inside this call, before it returns; otherwise the
// answer comes from IERedeem.
void APIController::RedeemGiftCode(std::string giftCode, std::function<void(const Pack&)> successCallback,
                                   std::function<void(const std::string&)> errorCallback) {
    if (!gConnections.http) {
        if (errorCallback)
            errorCallback(SERVER_ERROR);
        return;
    }
    StartAsync(IERedeem(engine::WriteJson(MakeGiftCodeRequest(std::move(giftCode))),
                        std::move(successCallback), std::move(errorCallback)));
}

engine::Async<> APIController::IERedeem(std::string body, std::function<void(const Pack&)> successCallback,
                                        std::function<void(const std::string&)> errorCallback) {
    platform::HttpRequest request = JsonPost(gConnections.baseUrl + GIFT_CODE_URL, std::move(body));
    request.timeoutSeconds = GIFT_CODE_TIMEOUT;
    const platform::HttpResponse reply = co_await gConnections.http->Send(std::move(request));
    // Captures by reference: errorCallback lives in the coroutine's frame, which lasts until the
    // last use below.
    auto fail = [&](const std::string& text) {
        if (errorCallback)
            errorCallback(text);
    };
    if (!reply.ok()) {
        engine::LogWarning("Error : " + reply.error);
        fail(reply.error);
        co_return;
    }
    GiftCodeResult result;
    std::string error;
    // The empty check comes first, so an empty body is never parsed and leaves no parse error to
    // log; both cases report the same SERVER_ERROR.
    if (reply.body.empty() || !engine::ParseJson(reply.body, result, error)) {
        if (!reply.body.empty())
            engine::LogWarningF("the gift-code reply can't be read: {}", error);
        fail(SERVER_ERROR);
        co_return;
    }
    if (result.result.giftType == SUBSCRIPTION_GIFT) {
        if (auto* data = DataController::Instance(); data && data->HasGameData()) {
            data->gameData().hasSubscribe = true;
            data->SaveData();
        }
    }
    // Only code 1 is a refusal, and its text comes from the server; a reply with code 0 or 5
    // reaches successCallback with the gift.
    if (result.code == REFUSED)
        fail(result.result.message);
    else if (successCallback)
        successCallback(result.result.gift);
}

} // namespace brellow
