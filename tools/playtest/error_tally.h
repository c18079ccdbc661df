#pragma once
// The game's logged errors, kept so that an `allow` can also forgive the ones logged before it.
#include <string>
#include <vector>

namespace playtest {

class ErrorTally {
public:
    // Starts counting afresh and listens to the log until destroyed.
    ErrorTally();
    ~ErrorTally();
    ErrorTally(const ErrorTally&) = delete;
    ErrorTally& operator=(const ErrorTally&) = delete;

    // Errors containing `text` are expected from now on, and so are those already logged.
    void Allow(const std::string& text);
    // Errors logged so far that nobody allowed.
    int Unexpected() const;
    // Their texts, oldest first.
    std::vector<std::string> UnexpectedTexts() const;

private:
    struct Logged {
        std::string text;
        bool counted; // unexpected when it was logged
        bool forgiven = false;
    };
    std::vector<Logged> errors_;
    int counted_ = 0;  // the engine's count as last seen
    int forgiven_ = 0; // counted ones that a later allow forgave
};

} // namespace playtest
