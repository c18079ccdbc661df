#pragma once
// Opening web and mail addresses outside the game.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Links {
public:
    virtual ~Links() = default;
    // Opens `url` in the desktop's browser or mail program. Only http://, https:// and mailto: addresses
    // are opened; any other is refused with a warning. Returns whether it was handed on.
    bool OpenUrl(const std::string& url);
    // Whether OpenUrl would hand `url` on: a known scheme (any case), something after it, and no spaces or
    // control characters.
    static bool IsOpenable(std::string_view url);

protected:
    virtual bool Open(const std::string& url) = 0;
};

// Hands addresses to the desktop through SDL_OpenURL.
std::unique_ptr<Links> OpenDesktopLinks();

// Opens nothing and keeps the addresses it was handed, for tests and playtest.
class RecordingLinks final : public Links {
public:
    const std::vector<std::string>& opened() const { return opened_; }

protected:
    bool Open(const std::string& url) override {
        opened_.push_back(url);
        return true;
    }

private:
    std::vector<std::string> opened_;
};

} // namespace platform
