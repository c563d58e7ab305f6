// Every dialog, sheet and drawer of the module carries the keyboard contract (first field focused,
// Enter, Escape, focus handed back): one that drops it leaves a cashier needing the mouse.

#include "qml_source.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

namespace {

const QString kAppFolder = QStringLiteral(BREVLO_APP_QML_DIR);

// Files whose popups answer the keys their own way.
const QStringList kOwnKeys{
    // A passing message that takes no focus and no keys.
    QStringLiteral("SnackBar.qml"),
    // The counter's sale dialogs pass scanner keys on to the token field; their tests cover the keys.
    QStringLiteral("merchants/counter/ItemResultDialog.qml"),
    QStringLiteral("merchants/counter/ItemVerificationDialog.qml"),
    QStringLiteral("merchants/counter/SaleCompleteDialog.qml"),
};

// "file:line: Type" for every Popup, Dialog, Drawer or Menu object that sets no KeyContract
// property of its own (one set on an object inside it belongs to that object).
QStringList popupsWithoutContract(const QString& file, const QString& source)
{
    static const QRegularExpression popup(QStringLiteral("(?<![\\w.])(Popup|Dialog|Drawer|Menu)\\s*\\{"));
    static const QRegularExpression contract(QStringLiteral("(?<![\\w.])KeyContract\\."));
    const QString code = codeOnly(source);
    QStringList found;
    QRegularExpressionMatchIterator it = popup.globalMatch(code);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // The object's own level: its text between the braces with every inner object blanked.
        QString own;
        int depth = 1;
        for (qsizetype i = match.capturedEnd(); i < code.size() && depth > 0; ++i) {
            const QChar c = code[i];
            if (c == u'{')
                ++depth;
            else if (c == u'}')
                --depth;
            own.append(depth == 1 && c != u'}' ? c : u' ');
        }
        if (!contract.match(own).hasMatch()) {
            const qsizetype line = code.left(match.capturedStart()).count(u'\n') + 1;
            found.append(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(match.captured(1)));
        }
    }
    return found;
}

} // namespace

class KeyContractRuleTest : public QObject {
    Q_OBJECT

private slots:
    void ruleCatchesWhatItGuards_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("breaches");
        QTest::newRow("a dialog with the contract") << "Dialog {\n    KeyContract.initialFocus: field\n}" << 0;
        QTest::newRow("a dialog without it") << "Dialog {\n    modal: true\n}" << 1;
        QTest::newRow("every kind of popup") << "Item { Popup { } Drawer { } Menu { } }" << 3;
        QTest::newRow("only on an object inside") << "Popup {\n    Item { KeyContract.initialFocus: x }\n}" << 1;
        QTest::newRow("the inner popup without it")
            << "Popup {\n    KeyContract.initialFocus: a\n    Dialog { }\n}" << 1;
        QTest::newRow("named only in a comment or a string")
            << "Popup {\n    // KeyContract.initialFocus: a\n    property string s: \"KeyContract.\"\n}" << 1;
        QTest::newRow("other types and uses are not popups")
            << "Item { ConfirmDialog { } property var d: Dialog.Accepted; MyPopup { } }" << 0;
    }

    void ruleCatchesWhatItGuards()
    {
        QFETCH(QString, source);
        QFETCH(int, breaches);
        QCOMPARE(popupsWithoutContract(QStringLiteral("Sheet.qml"), source).size(), qsizetype(breaches));
    }

    void moduleQmlFollowsTheRule()
    {
        QStringList found;
        int popups = 0;
        QDirIterator it(kAppFolder, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString name = file.fileName().mid(kAppFolder.size() + 1);
            const QString source = QString::fromUtf8(file.readAll());
            popups += int(
                codeOnly(source).count(QRegularExpression(QStringLiteral("(?<![\\w.])(Popup|Dialog|Drawer)\\s*\\{"))));
            if (!kOwnKeys.contains(name))
                found += popupsWithoutContract(name, source);
        }
        QVERIFY2(popups > 10, qPrintable(QStringLiteral("only %1 popups under %2").arg(popups).arg(kAppFolder)));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
};

QTEST_MAIN(KeyContractRuleTest)
#include "key_contract_rule_test.moc"
