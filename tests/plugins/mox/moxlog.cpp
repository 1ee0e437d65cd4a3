/*
 * Formats one log line in a fixed stack buffer and appends it to the file named by the
 * environment, giving up silently on errors.
 */
#include "moxlog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int kLineSize = 512;
}

void moxLog(const char* format, ...)
{
    const char* path = std::getenv(kMoxLogVariable);
    if (!path || !*path)
        return;
    char line[kLineSize];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(line, sizeof line - 1, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    // vsnprintf returns the untruncated length. A 600-character text is cut to 510, and the
    // newline makes 511 bytes.
    if (length > kLineSize - 2)
        length = kLineSize - 2;
    line[length++] = '\n';
    // One write of the whole line: lines of several threads never mix.
    const int file = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0)
        return;
    const ssize_t written = ::write(file, line, static_cast<size_t>(length));
    (void)written;
    ::close(file);
}
