#include "firebase/live_listening.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace firebase {

namespace {

using Factory = LiveListening* (*)(FirebaseApp*, Auth*, QObject*);

// Not the program's folder: tests and tools load this library from the build tree's.
QString ownFolder()
{
    static const int anchor = 0;
#ifdef Q_OS_WIN
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH];
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&anchor), &module))
        return {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return {};
    return QFileInfo(QString::fromWCharArray(path, int(length))).absolutePath();
#else
    Dl_info info{};
    if (!dladdr(&anchor, &info) || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
#endif
}

} // namespace

Result<LiveListening*> loadLiveListening(FirebaseApp* app, Auth* auth, QObject* parent)
{
    // Loaded once for the process and never unloaded: its threads may outlive any one caller.
    static QLibrary library(QDir(ownFolder()).filePath(QStringLiteral("brevlo_firebase_live")));
    const auto factory = reinterpret_cast<Factory>(library.resolve(kLiveListeningFactory));
    if (!factory)
        return Error{QStringLiteral("UNAVAILABLE"),
                     QStringLiteral("Live updates cannot start: %1").arg(library.errorString())};
    return factory(app, auth, parent);
}

} // namespace firebase
