#pragma once

namespace vorlane {

// Hands the application to the skin library: writes "pifu.dll" into the run directory
// when no file of that name is there (an existing one is kept and used, whatever it
// holds), writes the skin file "skinh.she", loads the library from that absolute path
// and calls SkinH_Attach, then deletes the skin file. Each step runs whatever became
// of the one before, and nothing is reported: without a skin the window keeps the
// toolkit's own look. Where the run directory cannot be written (an installed copy run
// by an ordinary user), the library reads the skin file the package installs instead.
void applySkin();

}  // namespace vorlane
