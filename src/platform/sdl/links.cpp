// Addresses handed to the desktop (xdg-open) through SDL.
#include "platform/links.h"
#include "engine/core/log.h"

#include <SDL.h>

namespace platform {
namespace {

class SdlLinks final : public Links {
protected:
    bool Open(const std::string& url) override {
        if (SDL_OpenURL(url.c_str()) != 0) {
            engine::LogWarningF("could not open '{}': {}", url, SDL_GetError());
            return false;
        }
        return true;
    }
};

} // namespace

std::unique_ptr<Links> OpenDesktopLinks() {
    return std::make_unique<SdlLinks>();
}

} // namespace platform
