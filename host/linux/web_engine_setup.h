#pragma once

// Readies the embedded web view (QtWebEngine) for the process; call before the application object.
void prepareEmbeddedWebView();
