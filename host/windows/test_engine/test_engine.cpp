// A small engine for the Wine build, behind the real engine's interface: its view is a plain
// child window, its first frame comes from the message loop, and it records what the host
// hands it and what the host's windows do. After the first frame it exercises the host's
// message handling once, then closes the window (unless BREVLO_TEST_ENGINE_STAY_OPEN is set).

#include "host_window_watch.h"
#include "process_setup.h"
#include "program_icons.h"
#include "test_log.h"
#include "test_service.h"
#include "windows/version_names.h"

#include <engine/view_controller.h>

#include <windows.h>

#include <cstdio>
#include <map>
#include <utility>

namespace engine {
namespace {

// Window class of the view; registered once by registerViewClass.
constexpr wchar_t kViewClassName[] = L"BREVLO_TEST_ENGINE_VIEW";
// Posted by forceRedraw and handled by viewProcedure, so the first frame is drawn only once the
// host's message loop runs.
constexpr UINT kDrawMessage = WM_APP + 1;
// A top-level message that this engine handles itself.
constexpr UINT kClaimedMessage = WM_APP + 2;
// Returned for kClaimedMessage. Seeing it logged proves the host returned the controller's answer
// rather than its default handling.
constexpr std::intptr_t kClaimedResult = 4242;

std::string flag(bool value)
{
    return value ? "1" : "0";
}

std::wstring programFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

std::wstring resolved(const std::wstring& path)
{
    // A drive letter or a leading backslash counts as absolute. Engine.dll becomes the program
    // folder plus engine.dll; a path starting with a forward slash is also joined to the folder.
    const bool absolute = path.size() > 1 && (path[1] == L':' || path[0] == L'\\');
    return absolute ? path : programFolder() + path;
}

class TestRegistrar final : public PluginRegistrar {
public:
    explicit TestRegistrar(std::string name) : m_name(std::move(name)) { }
    const std::string& pluginName() const override
    {
        return m_name;
    }
    void publish(QObject* service) override
    {
        // The registrar owns the published service. A second publish deletes the first; a null
        // service is logged as "nobody".
        m_service.reset(service);
        testLog("published " + m_name + " by " + (service ? service->madeBy() : "nobody"));
    }

private:
    std::string m_name;
    std::unique_ptr<QObject> m_service;
};

class TestRegistry final : public PluginRegistry {
public:
    PluginRegistrar* registrarForPlugin(const std::string& pluginName) override
    {
        testLog("plugin " + pluginName);
        // operator[] inserts an empty slot the first time a name is asked for. Later requests get
        // the same registrar but are logged again.
        auto& slot = m_registrars[pluginName];
        if (!slot)
            slot = std::make_unique<TestRegistrar>(pluginName);
        return slot.get();
    }

private:
    std::map<std::string, std::unique_ptr<TestRegistrar>> m_registrars;
};

class TestEngine final : public Engine {
public:
    PluginRegistry& pluginRegistry() override
    {
        return m_registry;
    }
    void setNextFrameCallback(std::function<void()> callback) override
    {
        m_nextFrame = std::move(callback);
    }
    void reloadSystemFonts() override
    {
        testLog("fonts reloaded");
    }

    void frameDrawn()
    {
        // One-shot: the callback is cleared before it runs, so one it sets from inside survives
        // for the next frame.
        if (auto callback = std::exchange(m_nextFrame, nullptr))
            callback();
    }

private:
    TestRegistry m_registry;
    std::function<void()> m_nextFrame;
};

class TestView final : public View {
public:
    TestView(int width, int height, ViewController::Impl* owner);
    ~TestView() override
    {
        // The host may already have destroyed this child along with its top-level window.
        if (IsWindow(m_window))
            DestroyWindow(m_window);
    }
    NativeWindow nativeWindow() const override
    {
        return m_window;
    }

private:
    HWND m_window = nullptr;
};

void logProject(const EngineProject& project)
{
    testLog("asset folder " + utf8(project.assetFolder));
    testLog("data file " + utf8(project.dataFile));
    testLog("module " + utf8(project.modulePath));
    testLog("entry name " + project.entryName);
    std::string settings;
    // Logged space-separated: settings {1, 2} give "settings 1 2".
    for (int value : project.settings) {
        settings += ' ';
        settings += std::to_string(value);
    }
    testLog("settings" + settings);
    testLog("argument count " + std::to_string(project.entryArguments.size()));
    for (std::size_t i = 0; i < project.entryArguments.size(); ++i)
        testLog("argument " + std::to_string(i) + " [" + project.entryArguments[i] + "]");
}

std::string windowTitle(HWND window)
{
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return utf8(title);
}

std::string sizeOf(const RECT& rect)
{
    return std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

bool environmentSet(const wchar_t* name)
{
    return GetEnvironmentVariableW(name, nullptr, 0) != 0;
}

// What the system does when the user switches between light and dark apps.
void switchAppTheme(HWND top)
{
    constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    DWORD light = 0;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) !=
        ERROR_SUCCESS)
        return;
    // Flips the stored user setting (0 to 1, anything else to 0), and the change stays in the
    // registry.
    light = light == 0 ? 1 : 0;
    RegSetKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", REG_DWORD, &light, sizeof(light));
    testLog("theme switched to light " + std::to_string(light));
    SendMessageW(top, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
}

} // namespace

struct ViewController::Impl {
    HMODULE module = nullptr;
    void (*entry)() = nullptr;
    std::unique_ptr<TestEngine> engine;
    std::unique_ptr<TestView> view;

    bool loadModule(const EngineProject& project);
    void drawFirstFrame(HWND viewWindow);
    void reportWindow(HWND viewWindow, const std::string& when) const;
    void exerciseHost(HWND viewWindow);
};

namespace {

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == kDrawMessage) {
        // User data is set only after CreateWindowExW returns, so a draw message arriving with no
        // owner does nothing.
        if (auto* owner = reinterpret_cast<ViewController::Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            owner->drawFirstFrame(window);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void registerViewClass()
{
    // A function-local static, so registration is tried once per process and never retried after a
    // failure.
    static const bool registered = [] {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = viewProcedure;
        viewClass.hInstance = GetModuleHandleW(nullptr);
        viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        viewClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        viewClass.lpszClassName = kViewClassName;
        return RegisterClassW(&viewClass) != 0;
    }();
    (void)registered;
}

TestView::TestView(int width, int height, ViewController::Impl* owner)
{
    registerViewClass();
    // A message-only child until the host makes it its content.
    m_window = CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    // Failure leaves a null native window, which the ViewController constructor handles by
    // dropping the view.
    if (m_window)
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
}

} // namespace

bool ViewController::Impl::loadModule(const EngineProject& project)
{
    module = LoadLibraryW(resolved(project.modulePath).c_str());
    if (!module)
        return false;
    // An empty entry name gives engine_entry_main; game gives engine_entry_game.
    const std::string name = "engine_entry_" + (project.entryName.empty() ? std::string("main") : project.entryName);
    // Going through void* turns the procedure address into the entry's function type.
    entry = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(module, name.c_str())));
    return entry != nullptr;
}

void ViewController::Impl::drawFirstFrame(HWND viewWindow)
{
    // Non-null here, because the view and its draw message exist only after loadModule has
    // succeeded.
    entry();
    testLog("entry ran");
    HWND top = GetAncestor(viewWindow, GA_ROOT);
    // Logged before and after the frame so the record shows whether the host shows itself from the
    // next-frame callback.
    testLog("visible before first frame " + flag(IsWindowVisible(top)));
    engine->frameDrawn();
    testLog("visible after first frame " + flag(IsWindowVisible(top)));
    reportWindow(viewWindow, "shown");
    exerciseHost(viewWindow);
}

void ViewController::Impl::reportWindow(HWND viewWindow, const std::string& when) const
{
    HWND top = GetParent(viewWindow);
    RECT frame{};
    GetWindowRect(top, &frame);
    RECT client{};
    GetClientRect(top, &client);
    RECT content{};
    GetClientRect(viewWindow, &content);
    testLog("window " + when + " title [" + windowTitle(top) + "] at " + std::to_string(frame.left) + "," +
            std::to_string(frame.top) + " size " + sizeOf(frame));
    // Compares the sizes as strings, for example 1264x681 on both sides.
    testLog("view " + when + " fills client " + flag(sizeOf(client) == sizeOf(content)));
}

void ViewController::Impl::exerciseHost(HWND viewWindow)
{
    HWND top = GetParent(viewWindow);
    testLog("class icon set " + flag(GetClassLongPtrW(top, GCLP_HICON) != 0));
    testLog("focus on view " + flag(GetFocus() == viewWindow));
    SendMessageW(top, WM_FONTCHANGE, 0, 0);
    // 4242 here means the host let the controller answer first.
    testLog("claimed message result " + std::to_string(SendMessageW(top, kClaimedMessage, 0, 0)));
    // 120 DPI in the wParam is 125% scaling, with a suggested 1600x900 rectangle at 100,120.
    RECT suggested{100, 120, 100 + 1600, 120 + 900};
    SendMessageW(top, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    reportWindow(viewWindow, "after dpi change");
    if (environmentSet(L"BREVLO_TEST_ENGINE_SWITCH_THEME"))
        switchAppTheme(top);
    if (!environmentSet(L"BREVLO_TEST_ENGINE_STAY_OPEN"))
        PostMessageW(top, WM_CLOSE, 0, 0);
}

ViewController::ViewController(int width, int height, const EngineProject& project) : d(std::make_unique<Impl>())
{
    // Where the Qt engine makes the process's application object.
    testLog("application object made");
    logProcessSetup();
    logProgramIcons();
    const VersionNames names = programVersionNames();
    testLog("preferences folder " + utf8(names.company) + "/" + utf8(names.product));
    logProject(project);
    // With no module, engine and view stay null, so the host's OnCreate sees no engine and fails.
    if (!d->loadModule(project)) {
        testLog("module missing");
        return;
    }
    d->engine = std::make_unique<TestEngine>();
    d->view = std::make_unique<TestView>(width, height, d.get());
    // Drops a view without a window, so view() returns null and the host's creation fails.
    if (!d->view->nativeWindow())
        d->view.reset();
    testLog("view " + std::to_string(width) + "x" + std::to_string(height));
}

ViewController::~ViewController()
{
    // The view goes first, then the engine, and the module only after both.
    d->view.reset();
    d->engine.reset();
    if (d->module)
        FreeLibrary(d->module);
    // The host stops the engine while its window is destroyed; its class stays until the
    // window object goes.
    testLog("host window class registered " + flag(hostWindowClassRegistered()));
    testLog("engine stopped");
}

Engine* ViewController::engine() const
{
    return d->engine.get();
}

View* ViewController::view() const
{
    return d->view.get();
}

void ViewController::forceRedraw()
{
    if (d->view)
        PostMessageW(static_cast<HWND>(d->view->nativeWindow()), kDrawMessage, 0, 0);
}

std::optional<std::intptr_t> ViewController::handleTopLevelWindowMessage(void*, unsigned message, std::uintptr_t,
                                                                         std::intptr_t)
{
    // Only kClaimedMessage is claimed. Everything else returns nullopt, so the host handles it.
    if (message == kClaimedMessage)
        return kClaimedResult;
    return std::nullopt;
}

void resyncOutputStreams()
{
    // Only the C streams are flushed; nothing is reopened.
    std::fflush(stdout);
    std::fflush(stderr);
}

} // namespace engine
