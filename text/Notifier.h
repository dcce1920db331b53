#pragma once

#include <functional>
#include <string_view>

// How the text core shows its one message (the pass-phrase mismatch): the layer above
// installs a function that shows a UTF-8 message to the user and returns once it has
// been seen. Without one installed the message goes nowhere.
namespace vorlane {

using UserNotifier = std::function<void(std::string_view message)>;

void installUserNotifier(UserNotifier notifier);
void notifyUser(std::string_view message);

}  // namespace vorlane
