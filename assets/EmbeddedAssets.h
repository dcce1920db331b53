#pragma once

#include <string_view>

// The byte blocks built into the program. Each view stays valid for the whole run.
namespace vorlane::assets {

// The skin library, a shared object exporting SkinH_Attach.
std::string_view skinLibrary();
// The skin file: ".SHE" and a style sheet.
std::string_view skinFile();
// The start-up chime, a Microsoft ADPCM WAVE clip.
std::string_view startupSound();

}  // namespace vorlane::assets
