/*
 * Keeps the 编码 menu's choice in one atomic int that any thread may read, -1 standing for 自动识别; the
 * object name set in the constructor is the one encodingChoiceOf asks for.
 */
#include "EncodingChoice.h"

#include "Controls.h"

namespace vorlane {

EncodingChoice::EncodingChoice(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("编码选择"));
}

std::optional<Encoding> EncodingChoice::forced() const {
    const int value = forced_.load();
    if (value < 0) {
        return std::nullopt;
    }
    return static_cast<Encoding>(value);
}

void EncodingChoice::setForced(std::optional<Encoding> encoding) {
    const int value = encoding ? static_cast<int>(*encoding) : -1;
    // exchange stores the new value and returns the old one in one step, so choosing the same item
    // again emits nothing.
    if (forced_.exchange(value) != value) {
        emit changed();
    }
}

Encoding EncodingChoice::pairAccepting() const {
    return forced() == Encoding::Gbk ? Encoding::Gbk : kPairTextEncoding;
}

EncodingChoice* encodingChoiceOf(const QObject* window) {
    return control<EncodingChoice>(window, "编码选择");
}

}  // namespace vorlane
