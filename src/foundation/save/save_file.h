#pragma once
// The save file's bytes: a small binary stream holding one string (header record, string record with
// a 7-bit length prefix, end record), the string being the record's JSON scrambled with the save key.
#include "foundation/save/game_data.h"

#include <optional>
#include <string>
#include <string_view>

namespace brellow {

// The stream holding `text` (UTF-8).
std::string WriteStringStream(std::string_view text);
// The text of a stream that holds one string; false, with `error`, for anything else. Bytes after
// the end record are ignored.
bool ReadStringStream(std::string_view bytes, std::string& text, std::string& error);

// The record's JSON as the save writes it: keys in field order, no spaces, plain ASCII.
std::string GameDataJson(const GameData& data);
// The bytes of the save file holding `data`.
std::string EncodeSaveFile(const GameData& data, std::string_view key);
// The record held by a save file; false, with `error`, for a damaged or foreign file.
bool DecodeSaveFile(std::string_view bytes, std::string_view key, GameData& out, std::string& error);

} // namespace brellow
