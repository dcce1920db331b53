#pragma once

#include <QWidget>

// Controls are found by the names the window layout gives them ("按钮1", "列表框2").
namespace vorlane {

template <typename T>
T* control(const QObject* root, const char* name) {
    T* found = root->findChild<T*>(QString::fromUtf8(name));
    if (found == nullptr) {
        qFatal("The window has no control %s of the expected kind", name);
    }
    return found;
}

}  // namespace vorlane
