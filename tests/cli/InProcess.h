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

#include "tests/TestFiles.h"
#include "tests/cli/CliInProcess.h"

// Runs cliMain in the test's own process: standard input from a real file, standard
// output and error into memory, real files in a temporary folder.
namespace vorlane::testing {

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
        InProcessRun result = runCliInProcess(args, in);
        ::close(in);
        std::filesystem::remove(inPath);
        return result;
    }

    std::filesystem::path dir_;
};

}  // namespace vorlane::testing
