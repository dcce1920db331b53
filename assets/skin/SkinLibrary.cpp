// The window skin library. The program writes it next to itself as "pifu.dll" and loads
// it at start-up; SkinH_Attach then reads the skin file "skinh.she" from the folder the
// library was loaded from and gives the running application that look. An installed
// program's folder (<prefix>/bin) cannot take the skin file for a user who may not write
// there; the package installs the same file as <prefix>/share/vorlane/skinh.she, which is
// read when the library's own folder holds no skin file.
//
// Skin file: the four bytes ".SHE", then a UTF-8 Qt style sheet.
#include <dlfcn.h>

#include <QApplication>
#include <QString>

#include <fstream>
#include <string>
#include <string_view>

extern "C" __attribute__((visibility("default"))) int SkinH_Attach();

namespace {

constexpr std::string_view kMagic = ".SHE";
// A skin is a style sheet, not a data file: anything larger is not ours.
constexpr std::streamsize kMaxSkinBytes = 1 << 20;

// The folder this library was loaded from. The program loads it by the absolute path
// of its run directory, so this is the run directory even when the program points it
// somewhere else than its own folder.
std::string ownFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&SkinH_Attach), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    const std::string path(info.dli_fname);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return path.substr(0, slash == 0 ? 1 : slash);
}

bool readSkin(const std::string& path, std::string& styleSheet) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string bytes;
    bytes.resize(kMaxSkinBytes + 1);
    in.read(bytes.data(), kMaxSkinBytes + 1);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > static_cast<std::size_t>(kMaxSkinBytes) ||
        std::string_view(bytes).substr(0, kMagic.size()) != kMagic) {
        return false;
    }
    styleSheet = bytes.substr(kMagic.size());
    return true;
}

}  // namespace

// 1 when the skin is in force, 0 when the application keeps its look.
int SkinH_Attach() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        return 0;
    }
    const std::string folder = ownFolder();
    if (folder.empty()) {
        return 0;
    }
    const std::size_t slash = folder.rfind('/');
    const std::string prefix =
        slash == std::string::npos || slash == 0 ? std::string() : folder.substr(0, slash);
    const std::string beside = folder + (folder == "/" ? "" : "/") + "skinh.she";
    const std::string installed = prefix + "/share/vorlane/skinh.she";
    std::string styleSheet;
    if (!readSkin(beside, styleSheet) && !readSkin(installed, styleSheet)) {
        return 0;
    }
    app->setStyleSheet(
        QString::fromUtf8(styleSheet.data(), static_cast<qsizetype>(styleSheet.size())));
    return 1;
}
