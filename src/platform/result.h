#pragma once
// Outcomes of platform work that can fail: success, or a text that says what went wrong, for the log.
#include <optional>
#include <string>
#include <utility>

namespace platform {

class [[nodiscard]] Status {
public:
    // Success.
    Status() = default;
    // A failure, with what went wrong.
    static Status Failure(std::string what) { return Status(std::move(what), false); }
    // A failure because the thing asked for does not exist (a missing file, say).
    static Status NotFound(std::string what) { return Status(std::move(what), true); }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    bool notFound() const { return notFound_; }
    // Empty on success.
    const std::string& error() const { return error_; }

private:
    Status(std::string what, bool notFound) : error_(std::move(what)), failed_(true), notFound_(notFound) {}
    std::string error_;
    bool failed_ = false;
    bool notFound_ = false;
};

// A value, or the failure that stopped it.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Status failure) : status_(std::move(failure)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    bool notFound() const { return status_.notFound(); }
    const std::string& error() const { return status_.error(); }
    const Status& status() const { return status_; }

    // The value; only when ok().
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

private:
    std::optional<T> value_;
    Status status_;
};

} // namespace platform
