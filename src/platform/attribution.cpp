/*
 * Turns cross-promotion events into a log line and a stored record, and answers a tap with a link
 * made from the store page prefix. An impression ends with its record, while a tap goes on to the
 * receiver, whose callback runs before OpenStore returns. Records are kept in call order.
 */
#include "platform/attribution.h"

#include "engine/core/log.h"
#include "platform/http.h"

#include <fmt/format.h>

namespace platform {
namespace {

// The map is ordered, so the text follows the names and not the order of insertion: b=2 added
// before a=1 still gives "a=1, b=2".
std::string Describe(const Attribution::Parameters& parameters) {
    std::string out;
    for (const auto& [name, value] : parameters)
        out += fmt::format("{}{}={}", out.empty() ? "" : ", ", name, value);
    return out;
}

} // namespace

void DesktopAttribution::LogCrossPromoteImpression(const std::string& promotedAppId,
                                                   const std::string& campaign,
                                                   const Parameters& parameters) {
    engine::LogInfoF("attribution: impression of {} for campaign {} ({})", promotedAppId, campaign,
                     Describe(parameters));
    records_.push_back({"impression", promotedAppId, campaign, parameters});
}

void DesktopAttribution::OpenStore(const std::string& promotedAppId, const std::string& campaign,
                                   const Parameters& parameters, LinkReceiver receiver) {
    engine::LogInfoF("attribution: tap for {} in campaign {} ({})", promotedAppId, campaign,
                     Describe(parameters));
    records_.push_back({"store", promotedAppId, campaign, parameters});
    // The tap is recorded by now, so one without an app id still appears in records().
    if (promotedAppId.empty()) {
        if (receiver.onInviteLinkGeneratedFailure)
            receiver.onInviteLinkGeneratedFailure("no promoted app to open");
        return;
    }
    // A receiver may leave callbacks unset, and calling an empty std::function would throw.
    if (receiver.onOpenStoreLinkGenerated)
        receiver.onOpenStoreLinkGenerated(StorePageOf(promotedAppId));
}

std::string DesktopAttribution::StorePageOf(const std::string& promotedAppId) const {
    return storePage_ + EscapeQuery(promotedAppId);
}

} // namespace platform
