#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

// The folder of the library (or program) that holds address, a function or static of the
// caller's own; empty when the system cannot tell. Not the program's folder: tests and tools
// load our libraries from the build tree's.
inline QString libraryFolderOf(const void* address)
{
#ifdef Q_OS_WIN
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH];
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(address), &module))
        return {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return {};
    return QFileInfo(QString::fromWCharArray(path, int(length))).absolutePath();
#else
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
#endif
}

// Looks symbol up in the library called name that lies beside the library holding anchor; on
// failure error says why. The library stays loaded for the rest of the process (QLibrary does not
// unload it when destroyed): what it starts may outlive any one caller.
inline QFunctionPointer resolveBeside(const void* anchor, const QString& name, const char* symbol, QString& error)
{
    QLibrary library(QDir(libraryFolderOf(anchor)).filePath(name));
    if (const QFunctionPointer found = library.resolve(symbol))
        return found;
    error = library.errorString();
    return nullptr;
}
