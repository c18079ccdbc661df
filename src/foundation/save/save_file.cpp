/*
 * Turns the player's record into the bytes of a save file and back. Encoding writes the record as
 * JSON, scrambles it with the key and wraps the result in the stream; decoding takes the same
 * steps in reverse. Both directions rely on the constants below and on the same byte order, so a
 * change to the layout has to be made in writer and reader together. A failed read gives its
 * reason in `error` and leaves the caller's text or record as it was.
 */
#include "foundation/save/save_file.h"

#include "engine/core/json.h"
#include "foundation/util/utils.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <type_traits>

namespace brellow {
namespace {

constexpr uint8_t kHeaderRecord = 0x00;
constexpr uint8_t kStringRecord = 0x06;
constexpr uint8_t kEndRecord = 0x0B;
constexpr int32_t kRootId = 1;
constexpr int32_t kNoHeaderId = -1;
constexpr int32_t kMajorVersion = 1;
constexpr int32_t kMinorVersion = 0;
constexpr size_t kTypicalRecordSize = 16384; // bytes; a record runs to about 5 KB

// Lowest byte first whatever the machine's own order, to match Reader::Int: 1 goes out as 01 00 00
// 00, and -1 as four FF bytes.
void PutInt(std::string& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Moves `at` on only past bytes that are there, so `at` never exceeds the size and `bytes.size() -
// at` can't wrap. The viewed bytes must outlive the reader.
struct Reader {
    std::string_view bytes;
    size_t at = 0;
    bool Byte(uint8_t& v) {
        if (at >= bytes.size())
            return false;
        v = static_cast<uint8_t>(bytes[at++]);
        return true;
    }
    bool Int(int32_t& v) {
        if (bytes.size() - at < 4)
            return false;
        uint32_t u = 0;
        // Through uint8_t first: where char is signed, a byte of 0xFF would otherwise spread ones
        // over the higher bytes.
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
        at += 4;
        v = static_cast<int32_t>(u);
        return true;
    }
    // 7 bits a byte, lowest first; at most five bytes and a length that fits in 31 bits.
    bool Length(uint32_t& n) {
        n = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            uint8_t b;
            if (!Byte(b))
                return false;
            // The fifth byte supplies bits 28 to 31, so its upper half must be clear, which also
            // rules out a sixth byte. Bit 31 is refused by the range test below.
            if (shift == 28 && (b & 0xF0) != 0)
                return false;
            n |= static_cast<uint32_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0)
                return n <= 0x7FFFFFFF;
        }
        return false;
    }
};

// Writes a record's JSON straight into text, byte for byte as the JSON library dumps the record's
// tree (compact, plain ASCII, bad UTF-8 replaced), without building the tree: keys in field order,
// whole numbers in decimal, other numbers in the library's own shortest form ("0.0", "851210000.5",
// "1e-07"), anything not finite as null.
class RecordWriter {
public:
    explicit RecordWriter(std::string& out) : out_(out) {}

    template <class T>
    void Value(const T& value) {
        if constexpr (engine::Record<T>) {
            out_.push_back('{');
            first_ = true;
            value.VisitFields(*this);
            out_.push_back('}');
        } else if constexpr (engine::detail::IsVector<T>::value) {
            out_.push_back('[');
            for (size_t i = 0; i < value.size(); ++i) {
                if (i > 0)
                    out_.push_back(',');
                Value(value[i]);
            }
            out_.push_back(']');
        } else if constexpr (engine::detail::IsOptional<T>::value) {
            if (value)
                Value(*value);
            else
                out_.append("null");
        } else if constexpr (std::is_same_v<T, bool>) {
            // Tested ahead of the integral case, since bool is an integral type too.
            out_.append(value ? "true" : "false");
        } else if constexpr (std::is_enum_v<T>) {
            Value(static_cast<std::underlying_type_t<T>>(value));
        } else if constexpr (std::is_integral_v<T>) {
            std::array<char, 24> digits;
            const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
            out_.append(digits.data(), static_cast<size_t>(end - digits.data()));
        } else if constexpr (std::is_floating_point_v<T>) {
            // A float is widened first and so shows its digits as a double: 0.1f comes out as
            // 0.10000000149011612.
            const auto number = static_cast<double>(value);
            if (!std::isfinite(number)) {
                out_.append("null");
                return;
            }
            std::array<char, 64> digits;
            const char* end =
                nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), number);
            out_.append(digits.data(), static_cast<size_t>(end - digits.data()));
        } else if constexpr (std::is_same_v<T, std::string>) {
            String(value);
        } else {
            static_assert(!sizeof(T), "the save holds no field of this type");
        }
    }

    // A record's field, as a key and its value.
    template <class F>
    void operator()(const char* name, const F& field) {
        if (!first_)
            out_.push_back(',');
        out_.push_back('"');
        out_.append(name);
        out_.append("\":");
        Value(field);
        // Set only after the value: a nested record turns first_ back to true when it starts, and
        // one without fields would leave it so and cost the outer record its next comma.
        first_ = false;
    }

private:
    void String(const std::string& text) {
        for (char c : text) {
            // Where char is signed, bytes from 0x80 up are negative and caught by the first test;
            // where it is unsigned, by the second.
            if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
                // Escapes and characters beyond ASCII are rare here (product and transaction ids):
                // the library writes them.
                out_.append(engine::Json(text).dump(-1, ' ', true, engine::Json::error_handler_t::replace));
                return;
            }
        }
        out_.push_back('"');
        out_.append(text);
        out_.push_back('"');
    }

    std::string& out_;
    bool first_ = true;
};

} // namespace

std::string WriteStringStream(std::string_view text) {
    std::string out;
    // The framing takes at most 28 bytes: 17 of header, 5 for the string's kind and id, up to 5 of
    // length and 1 at the end.
    out.reserve(text.size() + 32);
    out.push_back(static_cast<char>(kHeaderRecord));
    PutInt(out, kRootId);
    PutInt(out, kNoHeaderId);
    PutInt(out, kMajorVersion);
    PutInt(out, kMinorVersion);
    out.push_back(static_cast<char>(kStringRecord));
    PutInt(out, kRootId);
    auto n = static_cast<uint32_t>(text.size());
    // Seven bits a byte, the top bit telling that more follow: 300 gives AC 02. The test comes
    // after the body so that an empty text still writes its one length byte, 0.
    do {
        const uint8_t low = n & 0x7F;
        n >>= 7;
        out.push_back(static_cast<char>(n ? (low | 0x80) : low));
    } while (n);
    out.append(text);
    out.push_back(static_cast<char>(kEndRecord));
    return out;
}

bool ReadStringStream(std::string_view bytes, std::string& text, std::string& error) {
    Reader r{bytes};
    uint8_t kind = 0;
    int32_t root = 0, header = 0, major = 0, minor = 0, objectId = 0;
    uint32_t length = 0;
    if (bytes.empty()) {
        error = "the file is empty";
        return false;
    }
    // The chain reads the fields in stream order and stops at the first one missing. The header id
    // is only stepped over; its value isn't checked.
    if (!r.Byte(kind) || kind != kHeaderRecord || !r.Int(root) || !r.Int(header) || !r.Int(major) ||
        !r.Int(minor)) {
        error = "the stream doesn't start with a header";
        return false;
    }
    if (major != kMajorVersion || minor != kMinorVersion) {
        error = fmt::format("stream format {}.{} is not 1.0", major, minor);
        return false;
    }
    if (!r.Byte(kind) || kind != kStringRecord || !r.Int(objectId)) {
        error = "the stream's first object is not a string";
        return false;
    }
    // Any id will do as long as both agree; the writer uses 1 for both.
    if (objectId != root) {
        error = fmt::format("the string is object {}, the root is {}", objectId, root);
        return false;
    }
    // Compared with what is left of the file, and before substr, which would quietly shorten an
    // overlong length instead of failing.
    if (!r.Length(length) || length > bytes.size() - r.at) {
        error = "the string's length runs past the end of the file";
        return false;
    }
    const std::string_view body = bytes.substr(r.at, length);
    r.at += length;
    if (!r.Byte(kind) || kind != kEndRecord) {
        error = "the stream doesn't end after its string";
        return false;
    }
    text.assign(body);
    return true;
}

std::string GameDataJson(const GameData& data) {
    std::string json;
    json.reserve(kTypicalRecordSize);
    RecordWriter(json).Value(data);
    return json;
}

std::string EncodeSaveFile(const GameData& data, std::string_view key) {
    std::string json = GameDataJson(data);
    Utils::XOROperatorInPlace(json, key);
    return WriteStringStream(json);
}

bool DecodeSaveFile(std::string_view bytes, std::string_view key, GameData& out, std::string& error) {
    std::string json;
    if (!ReadStringStream(bytes, json, error))
        return false;
    Utils::XOROperatorInPlace(json, key);
    // Parsed into a fresh record, so a failure leaves `out` alone and fields the text lacks keep
    // their defaults instead of old values from `out`.
    GameData data;
    if (!engine::ParseJson(json, data, error)) {
        error = "the saved text is not a record: " + error;
        return false;
    }
    out = std::move(data);
    return true;
}

} // namespace brellow
