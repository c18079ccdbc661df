/*
 * Runs one share at a time: Open stores the request and its callback, then either answers at once
 * by the fixed mode or shows the sheet and waits for AnswerSheet. Both ways end in Answer, which
 * records the result and hands the callback over for delivery.
 */
#include "platform/share.h"

#include <utility>

namespace platform {

std::string_view ShareResultName(ShareResult result) {
    switch (result) {
    case ShareResult::Shared: return "Shared";
    case ShareResult::Cancelled: return "Cancelled";
    case ShareResult::Failed: return "Failed";
    }
    return "Failed";
}

// `mode` is written only on a match, so a caller's default survives an unknown text.
bool DesktopShare::ParseMode(std::string_view text, Mode& mode) {
    static const std::pair<std::string_view, Mode> kModes[] = {{"sheet", Mode::Sheet},
                                                               {"ok", Mode::AlwaysShare},
                                                               {"cancel", Mode::AlwaysCancel},
                                                               {"fail", Mode::AlwaysFail}};
    for (auto& [name, m] : kModes)
        if (text == name) {
            mode = m;
            return true;
        }
    return false;
}

DesktopShare::DesktopShare(std::function<void(std::function<void()>)> post, Mode mode)
    : post_(std::move(post)), mode_(mode) {}

void DesktopShare::Open(ShareRequest request, std::function<void(ShareResult, std::string)> done) {
    // A second share while one waits answers the first as cancelled: the sheet shows one at a time.
    if (waiting_)
        Answer(ShareResult::Cancelled);
    last_ = request;
    // Set before showSheet runs, so a sheet that answers from inside that call finds the share
    // waiting.
    waiting_ = std::move(done);
    switch (mode_) {
    case Mode::AlwaysShare: return Answer(ShareResult::Shared);
    case Mode::AlwaysCancel: return Answer(ShareResult::Cancelled);
    case Mode::AlwaysFail: return Answer(ShareResult::Failed);
    case Mode::Sheet: break;
    }
    if (!showSheet)
        return Answer(ShareResult::Failed);
    showSheet(*last_);
}

void DesktopShare::AnswerSheet(ShareResult result) {
    // Without this check a late answer would overwrite lastResult_.
    if (waiting_)
        Answer(result);
}

void DesktopShare::Answer(ShareResult result) {
    lastResult_ = result;
    // Emptied before delivery, so the callback can open another share without cancelling its own.
    auto done = std::exchange(waiting_, nullptr);
    if (!done)
        return;
    auto deliver = [done = std::move(done), result] { done(result, "desktop"); };
    if (post_)
        post_(std::move(deliver));
    else
        deliver();
}

} // namespace platform
