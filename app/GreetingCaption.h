#pragma once

#include <string_view>

namespace vorlane {

// The greeting label's caption as the layout stores it: scrambled under the caption pass
// phrase, restored when the window has been created.
extern const std::string_view kStoredGreetingCaption;

}  // namespace vorlane
