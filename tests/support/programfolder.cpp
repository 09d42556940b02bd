// The test executables lie outside the program's folder: before any test runs, the program
// folder is set to the build's (MILTEA_BIN_DIR, given to every test by ctest), where the
// shipped files are.
#include "platform/appfolder.h"

namespace {

const bool programFolderSet = [] {
    SetProgramFolder(qEnvironmentVariable("MILTEA_BIN_DIR"));
    return true;
}();

} // namespace
