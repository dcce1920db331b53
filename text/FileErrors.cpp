/*
 * Turns an errno value, or the program's own kNotRegularFile code, into a short Chinese phrase,
 * and wraps it in the fixed read and write failure wordings.
 */
#include "FileErrors.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "FileRead.h"

namespace vorlane {

std::string describeFileError(int error) {
    switch (error) {
        case ENOENT:
            return "文件或文件夹不存在";
        case EACCES:
        case EPERM:
            return "没有访问权限";
        case EROFS:
            return "磁盘是只读的";
        case ENOSPC:
        case EDQUOT:
            return "磁盘空间不足";
        case EISDIR:
            return "这是一个文件夹，不是文件";
        case ENOTDIR:
            return "路径中有一段不是文件夹";
        case ENAMETOOLONG:
            return "路径太长";
        case EIO:
            return "读写出错";
        case EMFILE:
        case ENFILE:
            return "打开的文件太多";
        case ENOMEM:
            return "内存不足";
        case EFBIG:
            return "文件太大";
        // kNotRegularFile must differ from every errno named above, since duplicate case labels do
        // not compile.
        case kNotRegularFile:
            return "不是普通文件";
        // Any other code falls back to the system's message from strerror after a fixed prefix.
        default:
            return std::string("系统错误：") + std::strerror(error);
    }
}

std::string cannotRead(int error) {
    return "无法读取（" + describeFileError(error) + "）";
}

std::string cannotWrite(int error) {
    return "无法写入（" + describeFileError(error) + "）";
}

}  // namespace vorlane
