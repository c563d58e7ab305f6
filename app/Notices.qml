pragma Singleton
import QtQuick

// Where every screen sends what it tells the user; the app shell shows it.
QtObject {
    signal requested(int kind, int presentation, string title, string text)

    function show(kind, presentation, title, text) {
        requested(kind, presentation, title, text)
    }
}
