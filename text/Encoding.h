#pragma once

#include <optional>
#include <string_view>

// The encodings the program reads, by name. What a character is in each of them is the
// character walk's (CharacterWalk.h); how a file's encoding is found, detection's
// (Detection.h).
namespace vorlane {

enum class Encoding : unsigned char { Gbk, Gb18030, Utf8 };

// "gbk", "gb18030", "utf-8".
std::string_view encodingName(Encoding encoding);
// "GBK", "GB18030", "UTF-8", for messages.
std::string_view encodingLabel(Encoding encoding);
// Accepts those names in any letter case, and "utf8".
std::optional<Encoding> encodingFromName(std::string_view name);

}  // namespace vorlane
