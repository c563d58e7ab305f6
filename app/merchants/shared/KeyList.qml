import QtQuick

// A list the keyboard enters with one Tab: the current row takes the focus, the arrows move it and
// Enter or Space acts on it (its rows are KeyDelegates). An empty list is no stop.
ListView {
    activeFocusOnTab: count > 0
    // Rows that arrive after the list was made leave it without a current row.
    onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0)
        currentIndex = 0
    // The arrows give the next row the focus as a plain change; it is still the keyboard's, and
    // keeps the ring.
    onCurrentItemChanged: if (activeFocus && currentItem)
        currentItem.focusReason = Qt.TabFocusReason
}
