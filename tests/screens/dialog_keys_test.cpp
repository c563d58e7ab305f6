// Every dialog and sheet outside the counter answers the keyboard alike: the first field (or the
// popup) has the focus once open, Escape closes it and gives the focus back, Enter takes the
// default action.

#include "module_harness.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// The popup's own item: its content's parent.
QQuickItem* popupItem(QObject* popup)
{
    auto* content = popup->property("contentItem").value<QQuickItem*>();
    return content ? content->parentItem() : nullptr;
}

bool isOpen(QObject* popup)
{
    return popup && popup->property("opened").toBool();
}

bool isGone(QObject* popup)
{
    return !popup || !popup->property("visible").toBool();
}

void evaluate(QObject* object, const QString& script)
{
    QQmlExpression expression(qmlContext(object), object, script);
    expression.evaluate();
    QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
}

} // namespace

class DialogKeysTest : public QObject {
    Q_OBJECT

private slots:
    void everyDialogAnswersTheKeys_data();
    void everyDialogAnswersTheKeys();
    void bankPickerTakesTheSingleMatchOrTheOneReached();
    void aDialogOpenedAsAnotherClosesKeepsTheKeys();

private:
    // A fresh module showing that screen, the popup of that name open and settled; null on failure.
    QObject* openOn(ModuleHarness& harness, const QString& screen, const QString& properties, const QString& popup);
};

QObject* DialogKeysTest::openOn(ModuleHarness& harness, const QString& screen, const QString& properties,
                                const QString& popupName)
{
    if (!harness.start())
        return nullptr;
    harness.showOnly(screen, properties);
    if (!QTest::qWaitFor([&] {
            return harness.currentScreen() && harness.currentScreen()->objectName() == screen &&
                   harness.navigationSettled();
        }))
        return nullptr;
    QObject* popup = harness.findObject(popupName);
    if (!popup)
        return nullptr;
    QQmlExpression(qmlContext(popup), popup, QStringLiteral("open()")).evaluate();
    if (!QTest::qWaitFor([&] { return isOpen(popup); }, 5000))
        return nullptr;
    return popup;
}

void DialogKeysTest::everyDialogAnswersTheKeys_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("popup");
    // The item focused once open; empty: the popup itself.
    QTest::addColumn<QString>("firstFocus");
    // The button whose action Enter takes; empty: Enter closes the popup.
    QTest::addColumn<QString>("enterButton");

    const auto row = [](const char* screen, const char* popup, const char* first, const char* enter) {
        QTest::addRow("%s %s", screen, popup) << screen << popup << first << enter;
    };
    row("MerchantLoginScreen", "resetSheet", "resetEmailField", "resetSendButton");
    row("MerchantRegisterScreen", "submittedDialog", "", "goToLoginButton");
    row("CreateStoreScreen", "editTextDialog", "editTextField", "editSaveButton");
    row("CreateStoreScreen", "storeCreatedDialog", "awesomeButton", "awesomeButton");
    row("CreateStoreScreen", "reviewDialog", "confirmButton", "confirmButton");
    row("CreateStoreScreen", "timePickerDialog", "hourTumbler", "timeOkButton");
    row("CreateStoreScreen", "bankPickerSheet", "bankSearchField", "");
    row("AddStaffScreen", "storeSheet", "", ""); // its search field waits to be clicked
    row("AddStaffScreen", "successDialog", "successDialogOk", "successDialogOk");
    row("AddEditProductScreen", "importDialog", "importDoneButton", "importDoneButton");
    row("StoreProductsScreen", "deleteProductDialog", "", "confirmDeleteProductButton");
    row("StoreProductsScreen", "editStoreDialog", "storeNameField", "saveStoreButton");
    row("StoreProductsScreen", "deleteStoreDialog", "", "continueDeleteStoreButton");
    row("StoreProductsScreen", "storeTokenDialog", "storeTokenField", "verifyStoreTokenButton");
    row("StoreProductsScreen", "deleteAllDialog", "", "continueDeleteAllButton");
    row("StoreProductsScreen", "tokenInputDialog", "productsTokenField", "verifyProductsTokenButton");
    row("StoreDetailsPage", "confirmSheet", "", "confirmSheetConfirm");
    row("StoreDetailsPage", "storeEditDialog", "storeNameField", "storeEditSave");
    row("StoreDetailsPage", "tokenDialog", "tokenField", "tokenVerify");
    row("StaffDetailsPage", "staffEditDialog", "staffNameField", "staffEditSave");
    row("StaffDetailsPage", "staffDeleteDialog", "", "staffDeleteDialogConfirm");
    row("StaffDetailsPage", "unlockDialog", "", "unlockDialogConfirm");
    row("MerchantDashboard", "pushSheet", "pushTitleField", "sendPushButton");
    row("MerchantDashboard", "supportSheet", "suggestionBoxCard", "suggestionBoxCard");
    row("MerchantDashboard", "accountMenu", "deleteAccountEntry", "deleteAccountEntry");
    row("MerchantDashboard", "deleteConfirmDialog", "", "sendOtpButton");
    row("MerchantDashboard", "otpDialog", "otpField", "otpConfirmButton");
    row("MerchantDashboard", "accountDeletedDialog", "", "");
    row("ManagerDashboardScreen", "unlockDialog", "confirmDialogAccept", "");
}

void DialogKeysTest::everyDialogAnswersTheKeys()
{
    QFETCH(QString, screen);
    QFETCH(QString, popup);
    QFETCH(QString, firstFocus);
    QFETCH(QString, enterButton);
    static const QStringList storeScreens{"MerchantDashboard", "ManagerDashboardScreen", "StoreDetailsPage",
                                          "StaffDetailsPage", "StoreProductsScreen"};
    const QString properties =
        storeScreens.contains(screen) ? QStringLiteral("{storeId: 'no-such-store'}") : QStringLiteral("{}");

    {
        ModuleHarness harness;
        QVERIFY(harness.start());
        harness.showOnly(screen, properties);
        QTRY_VERIFY(harness.currentScreen() && harness.currentScreen()->objectName() == screen);
        QTRY_VERIFY(harness.navigationSettled());
        QPointer<QObject> dialog = harness.findObject(popup);
        QVERIFY2(dialog, "no such popup");
        // Where the focus was before: it comes back there.
        if (!harness.window()->activeFocusItem())
            harness.currentScreen()->forceActiveFocus();
        QPointer<QQuickItem> before = harness.window()->activeFocusItem();
        QVERIFY(before);

        evaluate(dialog, QStringLiteral("open()"));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(dialog), 5000);
        QQuickItem* focused = harness.window()->activeFocusItem();
        QVERIFY2(focused, "nothing focused");
        if (firstFocus.isEmpty())
            QVERIFY2(focused == popupItem(dialog) || popupItem(dialog)->isAncestorOf(focused),
                     qPrintable(focused->objectName()));
        else
            QCOMPARE(focused->objectName(), firstFocus);

        QTest::keyClick(harness.window(), Qt::Key_Escape);
        QTRY_VERIFY(isGone(dialog));
        // These end where they are (a registration sent, an account deleted): Escape leads to the sign-in.
        static const QStringList leaving{"submittedDialog", "accountDeletedDialog"};
        if (!leaving.contains(popup))
            QTRY_COMPARE(harness.window()->activeFocusItem(), before);
    }
    {
        ModuleHarness harness;
        QPointer<QObject> dialog = openOn(harness, screen, properties, popup);
        QVERIFY(dialog);
        QQuickItem* button = enterButton.isEmpty() ? nullptr : harness.findItem(enterButton);
        QVERIFY(enterButton.isEmpty() || button);
        QSignalSpy clicked(button ? static_cast<QObject*>(button) : dialog.data(),
                           button ? SIGNAL(clicked()) : SIGNAL(closed()));
        QTest::keyClick(harness.window(), Qt::Key_Return);
        if (button)
            QTRY_COMPARE(clicked.count(), 1);
        else if (popup.endsWith(QLatin1String("Sheet")))
            QVERIFY(isOpen(dialog)); // a sheet with nothing chosen has no default action
        else
            QTRY_VERIFY(isGone(dialog));
        QVERIFY2(harness.qmlWarnings().isEmpty(), qPrintable(harness.qmlWarnings().join(u'\n')));
    }
}

// A reply can open the next dialog while the one that asked for it still fades out (the token
// dialog after "Continue"): the one that finishes closing last must not take the focus back.
void DialogKeysTest::aDialogOpenedAsAnotherClosesKeepsTheKeys()
{
    ModuleHarness harness;
    QVERIFY(harness.start());
    harness.showOnly("StoreProductsScreen", "{storeId: 'no-such-store'}");
    QTRY_VERIFY(harness.currentScreen() && harness.currentScreen()->objectName() == "StoreProductsScreen");
    QTRY_VERIFY(harness.navigationSettled());
    // The screen had the focus before: the first dialog would give it back there.
    harness.currentScreen()->forceActiveFocus();
    QPointer<QObject> first = harness.findObject("deleteStoreDialog");
    QVERIFY(first);
    evaluate(first, QStringLiteral("open()"));
    QTRY_VERIFY(isOpen(first));
    QObject* second = harness.findObject("storeTokenDialog");
    QVERIFY(second);

    evaluate(first, QStringLiteral("close()"));
    evaluate(second, QStringLiteral("ask('store-x', 'Store X')"));
    QVERIFY(!isGone(first));
    QQuickItem* field = harness.requireItem("storeTokenField");
    QVERIFY(field->hasActiveFocus());
    // From here on the keys go to the token dialog, however briefly something else had them.
    QStringList elsewhere;
    QObject watch;
    connect(harness.window(), &QQuickWindow::activeFocusItemChanged, &watch, [&] {
        QQuickItem* focused = harness.window()->activeFocusItem();
        if (focused != popupItem(second) && !popupItem(second)->isAncestorOf(focused))
            elsewhere << (focused ? focused->objectName() + u' ' + focused->metaObject()->className() : "nothing");
    });
    QTRY_VERIFY(isGone(first) && isOpen(second));
    QVERIFY2(elsewhere.isEmpty(), qPrintable(elsewhere.join(", ")));
    for (const char key : QByteArrayLiteral("123456"))
        QTest::keyClick(harness.window(), key);
    QCOMPARE(field->property("text").toString(), QStringLiteral("123456"));
}

void DialogKeysTest::bankPickerTakesTheSingleMatchOrTheOneReached()
{
    // Typed to one bank, Enter picks it; Down from the search, then Enter, picks the first listed.
    for (const bool arrows : {false, true}) {
        ModuleHarness harness;
        QPointer<QObject> sheet = openOn(harness, QStringLiteral("CreateStoreScreen"), QStringLiteral("{}"),
                                         QStringLiteral("bankPickerSheet"));
        QVERIFY(sheet);
        QSignalSpy chosen(sheet.data(), SIGNAL(chosen(QString)));
        QQuickItem* list = harness.findItem(QStringLiteral("bankList"));
        QTRY_VERIFY(list->property("count").toInt() > 1);
        if (arrows) {
            QTest::keyClick(harness.window(), Qt::Key_Down);
        } else {
            for (const char key : QByteArrayLiteral("zenith"))
                QTest::keyClick(harness.window(), key);
            QTRY_COMPARE(list->property("count").toInt(), 1);
        }
        QTest::keyClick(harness.window(), Qt::Key_Return);
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toString(),
                 arrows ? list->property("model").toStringList().first() : QStringLiteral("Zenith Bank"));
        QTRY_VERIFY(isGone(sheet));
    }
}

QTEST_MAIN(DialogKeysTest)
#include "dialog_keys_test.moc"
