.pragma library

// Closes the screen and shows the message on the screen beneath it, when that screen can show one.
function closeWithMessage(screen, message) {
    const view = screen.StackView.view
    const beneath = view.get(screen.StackView.index - 1)
    view.pop()
    if (beneath && typeof beneath.showMessage === "function")
        beneath.showMessage(message)
}
