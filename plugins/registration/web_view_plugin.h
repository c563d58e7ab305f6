#pragma once

// The web-view plug-in. The screens show pages in QtWebEngine's own QML view, so it publishes
// no service; what it needs is the process readied for the embedded web engine before the
// application object exists, without loading the engine before a screen shows a page.
void prepareWebViewPlugin();
