#pragma once

#include <span>
#include <string_view>

#include "cli/Console.h"
#include "cli/Options.h"

// The commands of the command line, one file each (cli/NameCommand.cpp), and the table
// that names them with the options each takes.
namespace vorlane::cli {

int runProgressive(const Settings& settings, const Console& console);
int runScramble(const Settings& settings, const Console& console);
int runUnscramble(const Settings& settings, const Console& console);
int runExtract(const Settings& settings, const Console& console);
int runFront(const Settings& settings, const Console& console);
int runReplace(const Settings& settings, const Console& console);
int runConvert(const Settings& settings, const Console& console);
int runChapters(const Settings& settings, const Console& console);
int runMerge(const Settings& settings, const Console& console);
int runEncrypt(const Settings& settings, const Console& console);
int runDecrypt(const Settings& settings, const Console& console);
int runScan(const Settings& settings, const Console& console);

// Every command, in the order --help shows them.
std::span<const Command> commandTable();
// The command called `name`; null when there is none.
const Command* findCommand(std::string_view name);

}  // namespace vorlane::cli
