import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo
import "../shared/screen_navigation.js" as Screens

// Where every owner, manager and counter staff member signs in.
Page {
    id: screen
    objectName: "MerchantLoginScreen"

    MerchantLoginScreenState {
        id: state
        email: emailField.text
        password: passwordField.text
        onDashboardRequested: (name, storeId) => screen.StackView.view.replace(
                             screen, Screens.url(name), { "storeId": storeId })
        onResetSheetCloseRequested: resetSheet.close()
    }

    // Typing goes to the e-mail field as soon as the screen shows.
    StackView.onActivated: emailField.forceActiveFocus()
    Component.onCompleted: emailField.forceActiveFocus()

    background: Rectangle {
        gradient: Gradient {
            GradientStop { position: 0.0; color: AppTheme.accentLight }
            GradientStop { position: 1.0; color: AppTheme.accentDark }
        }
    }

    BackButton {
        screen: screen
        x: 8; y: 8
        Material.foreground: AppTheme.accentText
        z: 1
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 48, 500)
            x: (scroller.availableWidth - width) / 2
            spacing: 0

            Item { Layout.preferredHeight: 40 }
            MaterialIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "storefront"
                size: 72
                color: AppTheme.accentText
            }
            PlainLabel {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: AppTheme.spacingLarge
                text: "Merchant Login"
                font.pixelSize: AppTheme.fontDisplay
                font.bold: true
                color: AppTheme.accentText
            }
            PlainLabel {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: AppTheme.spacingSmall
                text: "Access your approved store dashboard"
                font.pixelSize: AppTheme.fontBody
                color: AppTheme.accentContainer
            }

            Pane {
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingXXLarge
                padding: AppTheme.spacingXXLarge
                background: Rectangle { radius: AppTheme.radiusXLarge; color: AppTheme.surface }

                ColumnLayout {
                    anchors.fill: parent
                    spacing: AppTheme.spacingLarge

                    TextField {
                        id: emailField
                        objectName: "emailField"
                        Layout.fillWidth: true
                        placeholderText: "Email"
                        leftPadding: AppTheme.iconInset
                        enabled: !state.busy
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
                        onTextEdited: state.emailEdited()
                        onAccepted: passwordField.forceActiveFocus()
                        MaterialIcon { name: "email"; x: 12; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.grey }
                    }

                    TextField {
                        id: passwordField
                        objectName: "passwordField"
                        Layout.fillWidth: true
                        placeholderText: "Password"
                        leftPadding: AppTheme.iconInset
                        rightPadding: AppTheme.iconInset
                        enabled: !state.busy
                        echoMode: state.passwordHidden ? TextInput.Password : TextInput.Normal
                        onAccepted: if (!state.busy) state.login()
                        MaterialIcon { name: "lock"; x: 12; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.grey }
                        ToolButton {
                            objectName: "showPasswordButton"
                            // Out of the tab order: keys typed on it would land in the password behind it.
                            focusPolicy: Qt.NoFocus
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            enabled: !state.busy
                            contentItem: MaterialIcon {
                                name: state.passwordHidden ? "visibility" : "visibility_off"
                                color: AppTheme.grey
                            }
                            onClicked: state.passwordHidden = !state.passwordHidden
                            Accessible.name: state.passwordHidden ? "Show password" : "Hide password"
                        }
                    }

                    Rectangle {
                        id: errorBox
                        objectName: "errorBox"
                        Layout.fillWidth: true
                        visible: state.problem !== ""
                        implicitHeight: errorRow.implicitHeight + 20
                        radius: AppTheme.radiusMedium
                        color: AppTheme.dangerContainer
                        RowLayout {
                            id: errorRow
                            anchors.fill: parent
                            anchors.margins: AppTheme.spacingMedium
                            spacing: AppTheme.spacingMedium
                            MaterialIcon { name: "error_outline"; color: AppTheme.danger; size: 20 }
                            PlainLabel {
                                objectName: "errorText"
                                Layout.fillWidth: true
                                text: state.problem
                                color: AppTheme.danger
                                wrapMode: Text.WordWrap
                            }
                        }
                    }

                    // Holds the error box's place, so the button does not move when an error shows.
                    Item {
                        Layout.fillWidth: true
                        implicitHeight: errorBox.implicitHeight
                        visible: !errorBox.visible
                    }

                    Button {
                        objectName: "loginButton"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 52
                        highlighted: true
                        Material.accent: AppTheme.accent
                        enabled: !state.busy
                        text: state.busy ? "" : "Login"
                        font.pixelSize: AppTheme.fontBody
                        font.capitalization: Font.MixedCase
                        onClicked: state.login()
                        BusyIndicator {
                            objectName: "loginBusyIndicator"
                            anchors.centerIn: parent
                            visible: state.busy
                            running: state.busy
                            width: 24; height: 24
                            // The disabled button is light grey: a white circle would not show on it.
                            Material.accent: AppTheme.accent
                        }
                    }

                    Button {
                        objectName: "registerLink"
                        Layout.alignment: Qt.AlignHCenter
                        flat: true
                        enabled: !state.busy
                        text: "Don't have a store? Register here"
                        font.capitalization: Font.MixedCase
                        Material.foreground: AppTheme.accent
                        onClicked: screen.StackView.view.push(Screens.url("MerchantRegisterScreen"))
                    }

                    Button {
                        objectName: "forgotPasswordButton"
                        Layout.alignment: Qt.AlignHCenter
                        flat: true
                        enabled: !state.busy
                        text: "Forgot password?"
                        font.capitalization: Font.MixedCase
                        Material.foreground: AppTheme.grey
                        onClicked: resetSheet.open()
                    }
                }
            }

            PlainLabel {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: AppTheme.spacingXLarge
                Layout.bottomMargin: AppTheme.spacingHuge
                text: "Only approved merchants can access this portal"
                color: AppTheme.accentText
                font.pixelSize: AppTheme.fontCaption
            }
        }
    }

    Popup {
        id: resetSheet
        objectName: "resetSheet"
        parent: Overlay.overlay
        modal: true
        width: Math.min(parent.width, 640)
        x: (parent.width - width) / 2
        y: parent.height - height
        padding: AppTheme.spacingXXLarge
        background: Rectangle { color: AppTheme.surface; radius: AppTheme.radiusXXLarge }
        // A new, empty field each time the sheet opens.
        onAboutToShow: resetEmail.text = ""
        KeyContract.initialFocus: resetEmail
        KeyContract.onEnter: resetSendButton.clicked()

        ColumnLayout {
            anchors.fill: parent
            spacing: AppTheme.spacingLarge
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 40; height: 4; radius: height / 2
                color: AppTheme.outlineVariant
            }
            PlainLabel { text: "Reset Password"; font.pixelSize: AppTheme.fontTitle; font.bold: true; color: AppTheme.surfaceText }
            PlainLabel {
                Layout.fillWidth: true
                text: "Enter your email and we’ll send you a reset link."
                wrapMode: Text.WordWrap
                color: AppTheme.grey
            }
            TextField {
                id: resetEmail
                objectName: "resetEmailField"
                Layout.fillWidth: true
                placeholderText: "Email"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingLarge
                Button {
                    objectName: "resetCancelButton"
                    Layout.fillWidth: true
                    text: "Cancel"
                    flat: true
                    onClicked: resetSheet.close()
                }
                Button {
                    id: resetSendButton
                    objectName: "resetSendButton"
                    Layout.fillWidth: true
                    text: "Send"
                    highlighted: true
                    Material.accent: AppTheme.accent
                    onClicked: state.sendPasswordReset(resetEmail.text)
                }
            }
        }
    }

}
