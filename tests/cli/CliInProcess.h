#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliMain.h"

// Runs cliMain in the test's own process: standard input from an open descriptor,
// standard output and error into memory.
namespace vorlane::testing {

struct InProcessRun {
    int status;
    std::string out;
    std::string err;
};

inline InProcessRun runCliInProcess(const std::vector<std::string>& args, int in) {
    char* outBytes = nullptr;
    char* errBytes = nullptr;
    std::size_t outSize = 0;
    std::size_t errSize = 0;
    std::FILE* out = ::open_memstream(&outBytes, &outSize);
    std::FILE* err = ::open_memstream(&errBytes, &errSize);
    const int status = cliMain(args, in, out, err);
    std::fclose(out);
    std::fclose(err);
    InProcessRun result{status, std::string(outBytes, outSize), std::string(errBytes, errSize)};
    std::free(outBytes);
    std::free(errBytes);
    return result;
}

}  // namespace vorlane::testing
