// vorlane-cli's entry: the process's own arguments and streams, handed to cliMain.
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliMain.h"

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");  // the terminal's encoding, for text arguments
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return vorlane::cliMain(args, 0, stdout, stderr);
}
