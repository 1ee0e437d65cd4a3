#pragma once

// Every call into a test module appends one line, "<object>.<operation>"
// and its arguments, to the file named by kMoxLogVariable (when set). The
// file is opened for each line, so calls made in a child process that dies
// still show.
constexpr const char* kMoxLogVariable = "ORVANTA_MOX_LOG";

void moxLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
