/*
 * Builds a Text by keeping its bytes up to the first NUL; the moved string is cut in place rather
 * than copied.
 */
#include "Text.h"

#include <cstring>

namespace vorlane {

Text::Text(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find('\0'))) {}

Text::Text(std::string&& bytes) : bytes_(std::move(bytes)) {
    const void* nul = std::memchr(bytes_.data(), '\0', bytes_.size());
    if (nul != nullptr) {
        bytes_.resize(static_cast<const char*>(nul) - bytes_.data());
    }
}

}  // namespace vorlane
