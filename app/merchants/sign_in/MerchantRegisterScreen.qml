import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brevlo
import "../shared/screen_navigation.js" as Screens

// A new store owner's application for a merchant account.
Page {
    id: screen
    objectName: "MerchantRegisterScreen"

    MerchantRegisterScreenState {
        id: state
        storeName: storeNameField.text
        contactPerson: contactField.text
        phone: phoneField.text
        email: emailField.text
        businessDocument: documentField.text
        password: passwordField.text
        confirmPassword: confirmField.text
        onSubmittedDialogRequested: submittedDialog.open()
    }

    header: ToolBar {
        background: Rectangle { color: AppTheme.accent }
        RowLayout {
            anchors.fill: parent
            BackButton { screen: screen; Material.foreground: AppTheme.accentText }
            PlainLabel {
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spacingMedium
                text: "Merchant Registration"
                font.pixelSize: AppTheme.fontTitle
                color: AppTheme.accentText
            }
        }
    }
    background: Rectangle { color: AppTheme.accentContainer }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 48, 640)
            x: (scroller.availableWidth - width) / 2
            spacing: AppTheme.spacingXLarge

            Item { Layout.preferredHeight: 8 }
            Pane {
                Layout.fillWidth: true
                padding: AppTheme.spacingXXLarge
                background: Rectangle {
                    radius: AppTheme.radiusXLarge
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: AppTheme.accentLight }
                        GradientStop { position: 1; color: AppTheme.accent }
                    }
                }
                ColumnLayout {
                    anchors.fill: parent
                    spacing: AppTheme.spacingSmall
                    PlainLabel { text: "Create Your Store"; font.pixelSize: AppTheme.fontHeadline; font.bold: true; color: AppTheme.accentText }
                    PlainLabel { text: "Join thousands of merchants selling on our platform"; color: AppTheme.accentContainer }
                }
            }

            Pane {
                Layout.fillWidth: true
                padding: AppTheme.spacingXXLarge
                background: Rectangle { radius: AppTheme.radiusXLarge; color: AppTheme.surface }
                ColumnLayout {
                    anchors.fill: parent
                    spacing: AppTheme.spacingLarge
                    FormField { id: storeNameField; objectName: "storeNameField"; icon: "store"; label: "Store Name" }
                    FormField { id: contactField; objectName: "contactPersonField"; icon: "person"; label: "Contact Person" }
                    FormField {
                        id: phoneField; objectName: "phoneField"; icon: "phone"; label: "Phone Number"
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                    }
                    FormField {
                        id: emailField; objectName: "emailField"; icon: "email"; label: "Email"
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
                    }
                    FormField { id: documentField; objectName: "businessDocumentField"; icon: "badge"; label: "Business CAC Reg. No:" }
                    FormField {
                        id: passwordField; objectName: "passwordField"; icon: "lock"; label: "Password"
                        hidden: state.passwordHidden
                        onToggleHidden: state.passwordHidden = !state.passwordHidden
                    }
                    FormField {
                        id: confirmField; objectName: "confirmPasswordField"; icon: "lock_outline"; label: "Confirm Password"
                        hidden: state.confirmationHidden
                        onToggleHidden: state.confirmationHidden = !state.confirmationHidden
                    }
                }
            }

            PlainLabel {
                objectName: "errorText"
                Layout.fillWidth: true
                visible: state.problem !== ""
                text: state.problem
                color: AppTheme.danger
                wrapMode: Text.WordWrap
            }

            Button {
                objectName: "registerButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                Layout.bottomMargin: AppTheme.spacingHuge
                highlighted: true
                Material.accent: AppTheme.accent
                enabled: !state.busy
                text: state.busy ? "Submitting..." : "Register Store"
                font.pixelSize: AppTheme.fontBody
                font.capitalization: Font.MixedCase
                onClicked: state.registerMerchant()
            }
        }
    }

    Dialog {
        id: submittedDialog
        objectName: "submittedDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        title: "Registration Submitted"
        KeyContract.onEnter: goToLoginButton.clicked()
        // Escape leads to the sign-in too: the registration is sent and there is nothing to cancel.
        onRejected: goToLoginButton.clicked()
        width: Math.min(parent.width - 48, 440)
        contentItem: PlainLabel {
            text: "Your store is under review. You’ll be notified once approved."
            wrapMode: Text.WordWrap
        }
        footer: DialogButtonBox {
            Button {
                id: goToLoginButton
                objectName: "goToLoginButton"
                text: "Go to Login"
                flat: true
                // The sign-in becomes the only screen: there is no way back.
                onClicked: screen.StackView.view.replace(
                               null, Screens.url("MerchantLoginScreen"), {}, StackView.Immediate)
            }
        }
    }

    component FormField: TextField {
        property string icon
        property string label
        property bool hidden: false
        readonly property bool obscure: label.indexOf("Password") >= 0
        signal toggleHidden()

        Layout.fillWidth: true
        placeholderText: label
        leftPadding: AppTheme.iconInset
        rightPadding: obscure ? AppTheme.iconInset : AppTheme.spacingLarge
        echoMode: obscure && hidden ? TextInput.Password : TextInput.Normal
        MaterialIcon { name: parent.icon; x: 12; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.grey }
        ToolButton {
            objectName: parent.objectName + "Toggle"
            // Out of the tab order: keys typed on it would land in the password behind it.
            focusPolicy: Qt.NoFocus
            visible: parent.obscure
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            contentItem: MaterialIcon { name: parent.parent.hidden ? "visibility" : "visibility_off"; color: AppTheme.grey }
            onClicked: parent.toggleHidden()
        }
    }
}
