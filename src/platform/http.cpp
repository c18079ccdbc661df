/*
 * Decides which addresses a request may go to and escapes text for use inside one. IsAllowedUrl
 * cuts an address into scheme, host and port and turns it down at the first part that doesn't fit,
 * handing back the reason; https passes to any host, http only to this machine. Nothing here keeps
 * state or looks up a name: the checks read the text alone.
 */
#include "platform/http.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Returns false in every case, so a check can refuse and give its reason in one return statement.
bool Refuse(std::string* why, std::string text) {
    if (why)
        *why = std::move(text);
    return false;
}

// 127.a.b.c, each part a decimal number up to 255.
bool IsLoopbackIPv4(std::string_view host) {
    int parts = 0;
    size_t start = 0;
    // The <= lets a trailing dot be seen: in "127.0.0.1." the last start equals the size, the part
    // is empty and the host is refused.
    while (start <= host.size()) {
        size_t end = host.find('.', start);
        if (end == std::string_view::npos)
            end = host.size();
        std::string_view part = host.substr(start, end - start);
        // At most three digits, which also keeps std::stoi in range.
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        const int value = std::stoi(std::string(part));
        if (value > 255 || (parts == 0 && value != 127))
            return false;
        ++parts;
        start = end + 1;
        if (end == host.size())
            break;
    }
    return parts == 4;
}
} // namespace

bool IsAllowedUrl(std::string_view url, std::string* why) {
    if (url.empty())
        return Refuse(why, "no address");
    for (unsigned char c : url)
        if (c <= ' ' || c >= 0x7f)
            return Refuse(why, "the address holds a space or a control character");
    const size_t colon = url.find("://");
    if (colon == std::string_view::npos)
        return Refuse(why, "the address has no scheme");
    const std::string scheme = Lower(url.substr(0, colon));
    if (scheme != "https" && scheme != "http")
        return Refuse(why, "only https:// (or http:// to this machine) is allowed, not " + scheme + "://");
    std::string_view rest = url.substr(colon + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos)
        return Refuse(why, "the address carries a user name");
    std::string_view host = authority;
    std::string_view port;
    // An IPv6 host has colons of its own, so the port is looked for after the bracket. The
    // brackets stay in `host`, to match "[::1]" below.
    if (!host.empty() && host[0] == '[') {
        const size_t close = host.find(']');
        if (close == std::string_view::npos)
            return Refuse(why, "the address's host is cut short");
        port = host.substr(close + 1);
        host = host.substr(0, close + 1);
        if (!port.empty() && port[0] != ':')
            return Refuse(why, "the address's port can't be read");
    } else if (const size_t c = host.find(':'); c != std::string_view::npos) {
        port = host.substr(c);
        host = host.substr(0, c);
    }
    // `port` still starts with its colon here, so "host:" without digits is refused while a plain
    // "host" passes.
    if (!port.empty()) {
        port.remove_prefix(1);
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }) ||
            std::stoi(std::string(port)) > 65535)
            return Refuse(why, "the address's port can't be read");
    }
    if (host.empty())
        return Refuse(why, "the address has no host");
    if (scheme == "https")
        return true;
    const std::string h = Lower(host);
    if (h == "localhost" || h == "[::1]" || IsLoopbackIPv4(h))
        return true;
    return Refuse(why, "plain http:// is allowed only to this machine, not to " + std::string(host));
}

} // namespace platform

namespace platform {

std::string EscapeQuery(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that a byte above 0x7f shifts to 0..15: C3 A9 becomes "%C3%A9".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace platform
