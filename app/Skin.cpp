#include "Skin.h"

#include <dlfcn.h>

#include <string>

#include "assets/EmbeddedAssets.h"
#include "text/AtomicWrite.h"
#include "text/Paths.h"

namespace vorlane {

namespace {

using AttachFunction = int (*)();

void attachSkin(const std::string& libraryPath) {
    // The absolute path keeps the loader from searching anywhere else for a library
    // of that name.
    void* library = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return;
    }
    auto attach = reinterpret_cast<AttachFunction>(::dlsym(library, "SkinH_Attach"));
    if (attach == nullptr) {
        ::dlclose(library);
        return;
    }
    // The library stays loaded for the rest of the run: the skin stays in force.
    (void)attach();
}

}  // namespace

void applySkin() {
    const std::string libraryPath = runDirectoryFile("pifu.dll");
    const std::string skinPath = runDirectoryFile("skinh.she");
    if (!fileExists(libraryPath)) {
        (void)writeFileBytes(libraryPath, assets::skinLibrary());
    }
    (void)writeFileBytes(skinPath, assets::skinFile());
    attachSkin(libraryPath);
    (void)deleteFile(skinPath);
}

}  // namespace vorlane
