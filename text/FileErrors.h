#pragma once

#include <string>

// The words for a failed read or write of a file.
namespace vorlane {

// A short Chinese description of a file error, for messages.
std::string describeFileError(int error);
// The one wording of a file that could not be read, or written, wherever it is said (the
// window's lists and messages, the command line's standard error and reports):
// "无法读取（…）" and "无法写入（…）", after the path.
std::string cannotRead(int error);
std::string cannotWrite(int error);

}  // namespace vorlane
