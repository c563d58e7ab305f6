.pragma library

// Closes the screen at that index of the view and shows the message on the screen beneath it, when
// that screen can show one.
function closeWithMessage(view, index, message) {
    const beneath = view.get(index - 1)
    view.pop()
    if (beneath && typeof beneath.showMessage === "function")
        beneath.showMessage(message)
}
