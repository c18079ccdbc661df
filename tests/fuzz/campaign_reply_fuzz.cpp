// Any text as the campaign server's reply or the cached campaign list: reading never crashes, hangs
// or allocates without bound; every creative it keeps has a kind that is a number, a file name of its
// own and an address we download from; and what it read writes back to the same list.
#include "monetization/ads/inhouse/ads_campaign.h"
#include "platform/http.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace brellow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::vector<std::string> dropped;
    auto read = ReadCampaignCollection(text, error, &dropped);
    if (!read)
        return 0;
    if (read->result)
        for (const auto& campaign : *read->result)
            for (const auto& e : campaign.arrImages)
                if (e.type.empty() || e.type.find_first_not_of("0123456789") != std::string::npos ||
                    !IsCreativeName(e.name) || !platform::IsAllowedUrl(e.url))
                    std::abort();
    const std::string written = WriteCampaignCollection(*read);
    auto again = ReadCampaignCollection(written, error);
    if (!again || WriteCampaignCollection(*again) != written)
        std::abort();
    return 0;
}
