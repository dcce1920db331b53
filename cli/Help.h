#pragma once

#include <string_view>

namespace vorlane::cli {

// What --help prints.
std::string_view helpText();

// What --version prints after the program's name.
constexpr std::string_view kVersion = "1.0.0.0";

}  // namespace vorlane::cli
