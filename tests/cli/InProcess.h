#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliMain.h"
#include "tests/TestFiles.h"

// Runs cliMain in the test's own process: standard input from a real file, standard
// output and error into memory, real files in a temporary folder.
namespace vorlane::testing {

struct InProcessRun {
    int status;
    std::string out;
    std::string err;
};

class InProcessCli : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vorlane-inprocess-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The path of `name` in the test's folder, as a string for an argument.
    std::string at(const std::string& name) const { return (dir_ / name).string(); }

    InProcessRun run(const std::vector<std::string>& args, const std::string& input = "") const {
        const std::filesystem::path inPath =
            dir_.parent_path() / (dir_.filename().string() + ".in");
        spit(inPath, input);
        const int in = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
        char* outBytes = nullptr;
        char* errBytes = nullptr;
        std::size_t outSize = 0;
        std::size_t errSize = 0;
        std::FILE* out = ::open_memstream(&outBytes, &outSize);
        std::FILE* err = ::open_memstream(&errBytes, &errSize);
        const int status = cliMain(args, in, out, err);
        std::fclose(out);
        std::fclose(err);
        ::close(in);
        std::filesystem::remove(inPath);
        InProcessRun result{status, std::string(outBytes, outSize), std::string(errBytes, errSize)};
        std::free(outBytes);
        std::free(errBytes);
        return result;
    }

    std::filesystem::path dir_;
};

}  // namespace vorlane::testing
