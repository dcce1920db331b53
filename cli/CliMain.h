#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vorlane {

// The whole command line: `args` are the words after the program's name (the command
// first), `in` the descriptor standard input is read from, `out` and `err` where output
// and messages go — everything the run says goes there, the progress line too. Returns
// the exit status. Text arguments are taken in the encoding of the locale's LC_CTYPE,
// which the caller sets.
int cliMain(const std::vector<std::string>& args, int in, std::FILE* out, std::FILE* err);

}  // namespace vorlane
