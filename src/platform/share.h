#pragma once
// The device's share sheet: a subject, a text, a link and, when given, a picture file, handed to
// whatever the player picks to share them with. The answer comes later, on the main thread, never
// from inside the call.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class ShareResult { Shared = 0, Cancelled = 1, Failed = 2 };
// "Shared", "Cancelled", "Failed".
std::string_view ShareResultName(ShareResult result);

struct ShareRequest {
    std::string subject;
    std::string text;
    std::string url;
    std::optional<std::filesystem::path> image; // a PNG file to attach
};

class Share {
public:
    virtual ~Share() = default;
    // Opens the sheet; `done` gets the answer (with the target's name when one is known).
    virtual void Open(ShareRequest request, std::function<void(ShareResult, std::string target)> done) = 0;
};

// The desktop has no share targets of its own: the game draws a sheet with the picture and the
// texts, and the player answers Share or Cancel on it (or a mode set at start answers every share
// alike, for scripts).
class DesktopShare final : public Share {
public:
    enum class Mode { Sheet, AlwaysShare, AlwaysCancel, AlwaysFail };
    // "sheet", "ok", "cancel", "fail"; false for any other text.
    static bool ParseMode(std::string_view text, Mode& mode);

    // `post` runs work on the main thread after the current call (the engine's Post).
    DesktopShare(std::function<void(std::function<void()>)> post, Mode mode = Mode::Sheet);

    // Shows the drawn sheet for a request (Mode::Sheet); it answers through AnswerSheet. Without one the
    // share fails.
    std::function<void(const ShareRequest&)> showSheet;

    void Open(ShareRequest request, std::function<void(ShareResult, std::string target)> done) override;
    // The open sheet's answer; ignored when no share waits for one.
    void AnswerSheet(ShareResult result);
    bool WaitingForAnswer() const { return static_cast<bool>(waiting_); }
    // The last request opened, and the last answer given (none yet: nothing).
    const std::optional<ShareRequest>& LastRequest() const { return last_; }
    const std::optional<ShareResult>& LastResult() const { return lastResult_; }

private:
    void Answer(ShareResult result);

    std::function<void(std::function<void()>)> post_;
    Mode mode_;
    std::function<void(ShareResult, std::string)> waiting_;
    std::optional<ShareRequest> last_;
    std::optional<ShareResult> lastResult_;
};

} // namespace platform
