/*
 * Turns a platform name and a price into the text forms used in reports.
 */
#include "services/api/tracking_records.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/format.h>

namespace brellow {

std::string PlatformNumber(const std::string& osName) {
    std::string lower = osName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower == "android" ? "1" : "2";
}

std::string FormatPriceN2(double price) {
    const bool negative = price < 0;
    const long long cents = std::llround(std::fabs(price) * 100);
    std::string whole = std::to_string(cents / 100);
    // Commas go in from the right, so positions further left stay valid: 1234567.891 is 123456789
    // cents, "1234567" becomes "1234,567", then "1,234,567", and the result is "1,234,567.89".
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(static_cast<size_t>(i), ",");
    return fmt::format("{}{}.{:02d}", negative ? "-" : "", whole, cents % 100);
}

} // namespace brellow
