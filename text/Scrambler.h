#pragma once

#include <string_view>

#include "Text.h"

// The reversible scrambled text format: the plain text marked with "*" and the pass
// phrase, its bytes split into the odd and even halves, each data byte followed by a
// random filler byte. It hides a text from a casual look; it is not a cipher.
namespace vorlane {

// The bytes a filler is drawn from, one of the 112 positions with equal chance.
extern const std::string_view fillerAlphabet;
// The pass phrase of user texts; changing it orphans every text scrambled so far.
extern const std::string_view filePass;
// The pass phrase the greeting caption is stored under.
extern const std::string_view captionPass;

inline constexpr std::string_view kPassMismatchMessage = "密码错误，请核对！";  // UTF-8
// For a text that holds no separator (UnscrambleResult::notScrambled).
inline constexpr std::string_view kNotScrambledMessage = "这段文字没有加密过，无法解密";  // UTF-8

// Arguments are taken as the Texts they make: bytes after a NUL are not part of them.
// Never fails.
Text scrambleText(std::string_view plain, std::string_view pass);

// The plain text back, "*" bytes of its own included. When the pass phrase stored in the
// text differs from `pass`, shows kPassMismatchMessage once through notifyUser and gives the
// empty Text. A text of at most three bytes is only reversed, and a text whose kept bytes
// hold no "*" comes back as they are, both without a check.
Text unscrambleText(std::string_view scrambled, std::string_view pass);

// Same result as unscrambleText without any message, for callers that report the mismatch
// themselves (and need to tell it from an empty plain text).
struct UnscrambleResult {
    Text text;
    bool mismatch = false;
    // The restored bytes hold no "*", so no pass phrase marked them: not a text that
    // scrambleText made (the empty text included). `text` is the restored bytes as they
    // are, what unscrambleText gives.
    bool notScrambled = false;
};
UnscrambleResult unscrambleChecked(std::string_view scrambled, std::string_view pass);

}  // namespace vorlane
