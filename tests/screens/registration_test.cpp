// Merchant registration in the running module against the local cloud.

#include "local_cloud_control.h"
#include "module_harness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUuid>

// initTestCase starts the module once, and init brings every test to a freshly shown registration
// screen, with the local cloud's scripts and recorded requests cleared.
class RegistrationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The stack's address comes from the environment; the tests stop here if it is missing.
        QVERIFY2(m_cloud.isValid(), "the local stack's environment is not set");
        QVERIFY(m_harness.start());
    }

    void init()
    {
        // Clearing scripted replies and recorded requests keeps one test's replies and requests
        // from leaking into the next.
        QVERIFY(m_cloud.clearScripts());
        QVERIFY(m_cloud.clearRequests());
        m_harness.showOnly("MerchantLoginScreen");
        // Each navigation is awaited until it settles, so the next click does not land during a
        // transition.
        QTRY_VERIFY(m_harness.navigationSettled());
        m_harness.click(m_harness.findItem("registerLink"));
        QTRY_COMPARE(m_harness.currentScreen()->objectName(), QStringLiteral("MerchantRegisterScreen"));
        QTRY_VERIFY(m_harness.navigationSettled());
    }

    void passwordChecksComeFirst_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        // An empty error means the form is expected to send exactly one request.
        QTest::addColumn<QString>("error"); // empty: sent

        QTest::newRow("mismatch") << "secret1"
                                  << "secret2"
                                  << "Passwords do not match";
        // A pair that is both short and unequal reports the mismatch, so the mismatch check runs
        // before the length check.
        QTest::newRow("short mismatch is a mismatch") << "abc"
                                                      << "abd"
                                                      << "Passwords do not match";
        QTest::newRow("five characters") << "abcde"
                                         << "abcde"
                                         << "Password must be at least 6 characters";
        // The confirmation equals the password once trimmed, so the length rule applies to the
        // trimmed 5 characters.
        QTest::newRow("five once trimmed") << " abcde "
                                           << "abcde"
                                           << "Password must be at least 6 characters";
        QTest::newRow("six characters") << "abcdef"
                                        << "abcdef"
                                        << "";
        QTest::newRow("equal once trimmed") << "  abcdef"
                                            << "abcdef  "
                                            << "";
    }

    void passwordChecksComeFirst()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, error);

        // Store name and email carry surrounding spaces; the expected body below shows them sent
        // trimmed.
        fill({{"storeNameField", " Mama Put "},
              {"contactPersonField", "Ngozi"},
              {"phoneField", "0803 000"},
              {"emailField", " " + uniqueEmail()},
              {"businessDocumentField", "RC-77"},
              {"passwordField", password},
              {"confirmPasswordField", confirmation}});
        submit();

        // Only requests of this type recorded by the local cloud are read; none means the form
        // refused to send.
        const QJsonArray sent = m_cloud.requests("merchant_register");
        if (!error.isEmpty()) {
            QCOMPARE(shownError(), error);
            QCOMPARE(sent.size(), qsizetype(0));
            return;
        }
        QCOMPARE(sent.size(), qsizetype(1));
        // The body is compared as an exact string, so key order and spacing matter. The password
        // is "abcdef" for both passing rows, so it is sent trimmed.
        QCOMPARE(sent[0].toObject().value("body").toString(),
                 QStringLiteral(R"j({"type":"merchant_register","storeName":"Mama Put",)j"
                                R"j("email":"%1","password":"abcdef","phone":"0803 000",)j"
                                R"j("contactPerson":"Ngozi","businessDocument":"RC-77"})j")
                     .arg(m_email));
        QTRY_VERIFY(m_harness.findObject("submittedDialog")->property("visible").toBool());
        m_harness.click(m_harness.findItem("goToLoginButton"));
        QTRY_COMPARE(m_harness.currentScreen()->objectName(), QStringLiteral("MerchantLoginScreen"));
    }

    // Each row scripts one reply, and all five must give the same message: a false success, an
    // error text, a 500 status even with success true, a non-JSON body, and a reply with drop set.
    void everyFailureIsTheOneMessage_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        auto reply = [](int status, const char* body) {
            return QJsonObject{{"status", status}, {"body", QString::fromUtf8(body)}};
        };
        QTest::newRow("success false") << reply(200, R"j({"success":false})j");
        QTest::newRow("error text") << reply(400, R"j({"success":false,"error":"Email already used"})j");
        QTest::newRow("500 success true") << reply(500, R"j({"success":true})j");
        QTest::newRow("not JSON") << reply(200, "OK");
        QTest::newRow("dropped") << QJsonObject{{"drop", true}};
    }

    void everyFailureIsTheOneMessage()
    {
        QFETCH(QJsonObject, reply);
        // The reply is tagged with the request type it is scripted for.
        reply.insert("type", "merchant_register");
        QVERIFY(m_cloud.script(reply));
        fill({{"storeNameField", "Shop"}, {"passwordField", "abcdef"}, {"confirmPasswordField", "abcdef"}});
        submit();
        QCOMPARE(shownError(), QStringLiteral("Registration failed. Try again."));
        // After a failure the form keeps what was entered and the success dialog stays hidden.
        QCOMPARE(m_harness.findItem("storeNameField")->property("text").toString(), QStringLiteral("Shop"));
        QVERIFY(!m_harness.findObject("submittedDialog")->property("visible").toBool());
    }

    // Tab from the password passes its show/hide button by: what is typed next is the confirmation.
    void typedPasswordAndConfirmationReachTheirFields()
    {
        QQuickItem* password = m_harness.findItem("passwordField");
        password->forceActiveFocus();
        typeKeys("secret1");
        QTest::keyClick(m_harness.window(), Qt::Key_Tab);
        QCOMPARE(m_harness.window()->activeFocusItem(), m_harness.findItem("confirmPasswordField"));
        typeKeys("secret1");
        // Each field holds only its own seven characters, so no keystroke went to the show/hide
        // button.
        QCOMPARE(password->property("text").toString(), QStringLiteral("secret1"));
        QCOMPARE(m_harness.findItem("confirmPasswordField")->property("text").toString(), QStringLiteral("secret1"));
    }

    void goToLoginLeavesNoWayBack()
    {
        fill({{"storeNameField", "Corner Shop"},
              {"contactPersonField", "Bayo"},
              {"phoneField", "0805"},
              {"emailField", uniqueEmail()},
              {"businessDocumentField", "RC-9"},
              {"passwordField", "abcdef"},
              {"confirmPasswordField", "abcdef"}});
        submit();
        QObject* dialog = m_harness.findObject("submittedDialog");
        QTRY_VERIFY(dialog->property("visible").toBool());
        // Tapping outside does not dismiss it.
        QTest::mouseClick(m_harness.window(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(dialog->property("visible").toBool());

        m_harness.click(m_harness.findItem("goToLoginButton"));
        QTRY_COMPARE(m_harness.currentScreen()->objectName(), QStringLiteral("MerchantLoginScreen"));
        // A depth of 1 with the back button hidden shows the login screen replaced the stack
        // rather than sitting on top of the registration screen.
        QCOMPARE(m_harness.stackDepth(), 1);
        QVERIFY(!m_harness.findItem("backButton")->isVisible());
    }

private:
    // Each registration creates an account: a new address every time.
    QString uniqueEmail()
    {
        // Id128 gives the UUID's hex digits without braces; 12 of them make each address distinct.
        // The address is kept so the expected request body can include it.
        m_email = QUuid::createUuid().toString(QUuid::Id128).left(12) + "@mamaput.ng";
        return m_email;
    }

    void typeKeys(const QByteArray& keys)
    {
        for (const char key : keys)
            QTest::keyClick(m_harness.window(), key);
    }

    void fill(const QList<QPair<QString, QString>>& fields)
    {
        // Text is set directly on the property, without key events; typeKeys is used where typing
        // itself is under test.
        for (const auto& [name, text] : fields)
            m_harness.findItem(name)->setProperty("text", text);
    }

    void submit()
    {
        QQuickItem* button = m_harness.findItem("registerButton");
        m_harness.click(button);
        // The button being enabled again is taken as the end of the submission; 15 s allows for
        // the round trip to the local cloud. When the form refuses to send, this check passes at
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 15000);
    }

    [[nodiscard]] QString shownError() const
    {
        QQuickItem* error = m_harness.findItem("errorText");
        // A hidden error text reads as no error, whatever text it still holds.
        return error->isVisible() ? error->property("text").toString() : QString();
    }

    LocalCloudControl m_cloud{LocalCloudControl::addressFromEnvironment()};
    ModuleHarness m_harness;
    // The address last made by uniqueEmail, read when building the expected request body.
    QString m_email;
};

// A full GUI application is needed here, since the tests drive a real window with clicks and keys.
QTEST_MAIN(RegistrationTest)
#include "registration_test.moc"
