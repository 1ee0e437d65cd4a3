#pragma once

#include <QString>

// A shared object's file looked at before it is loaded. The loader maps each
// loadable segment from the file, and a page past the file's end raises
// SIGBUS when touched: a half-copied module would take the program down
// inside dlopen.
class ZuModuleFile
{
public:
    // Whether the file is an ELF object of this machine's class and byte
    // order that holds its program headers and the file part of every
    // segment they name; when not, why in reason.
    static bool isWhole(const QString& path, QString* reason = nullptr);
};
