#pragma once
// The attribution service: it records which promoted app the player saw and tapped, and makes the
// store link to open for a tap. The desktop's service logs each record and hands back the promoted
// app's store page.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Attribution {
public:
    using Parameters = std::map<std::string, std::string>;
    // Receives the generated links; `link` is what the game should open.
    struct LinkReceiver {
        std::function<void(const std::string& link)> onOpenStoreLinkGenerated;
        std::function<void(const std::string& link)> onInviteLinkGenerated;
        std::function<void(const std::string& error)> onInviteLinkGeneratedFailure;
    };

    virtual ~Attribution() = default;

    // A cross-promotion impression of the app `promotedAppId`.
    virtual void LogCrossPromoteImpression(const std::string& promotedAppId, const std::string& campaign,
                                           const Parameters& parameters) = 0;
    // Attributes a tap on a creative and generates the promoted app's store link for `receiver`.
    virtual void OpenStore(const std::string& promotedAppId, const std::string& campaign,
                           const Parameters& parameters, LinkReceiver receiver) = 0;
};

// The desktop's service: each record goes to the log (the promoted app, the campaign and the
// parameters, nothing of the device) and is kept for tools; a tap hands back the promoted app's store
// page, `storePage` followed by the app's id escaped.
class DesktopAttribution final : public Attribution {
public:
    struct Record {
        std::string kind; // "impression" or "store"
        std::string promotedAppId, campaign;
        Parameters parameters;
    };
    explicit DesktopAttribution(std::string storePage) : storePage_(std::move(storePage)) {}

    void LogCrossPromoteImpression(const std::string& promotedAppId, const std::string& campaign,
                                   const Parameters& parameters) override;
    void OpenStore(const std::string& promotedAppId, const std::string& campaign,
                   const Parameters& parameters, LinkReceiver receiver) override;
    // The store page link of `promotedAppId`.
    std::string StorePageOf(const std::string& promotedAppId) const;
    const std::vector<Record>& records() const { return records_; }

private:
    std::string storePage_;
    std::vector<Record> records_;
};

} // namespace platform
