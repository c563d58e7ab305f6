// The module's QML shows every text through its plain components: a bare Text or Label, or a text
// format set by hand, would draw markup from a store, a printer or the backend as rich text.
// It also names every colour from AppTheme, so that the screens keep one accent and one colour
// for each meaning, and every file below the module's root that uses the palette imports the
// module (without it AppTheme is undefined there and the colours silently fall back).
// Type sizes, spacing, margins, padding and radii come from AppTheme's tokens too: a number there
// (other than 0 or 1, or a factor such as the 2 of "width / 2") is refused.

#include "qml_source.h"

#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// Root folder that moduleQmlFollowsTheRules walks; each file's name is taken relative to it, so a
// name without '/' is a file at the root, which is what checkThemeImport's exemption relies on.
const QString kAppFolder = QStringLiteral(BREVLO_APP_QML_DIR);
// The components that make every text plain; only they may name the format.
const QStringList kPlainComponents{QStringLiteral("PlainLabel.qml"), QStringLiteral("PlainText.qml")};
// The palette; only it may spell a colour out.
const QString kTheme = QStringLiteral("AppTheme.qml");

} // namespace

// Each rule has a data-driven test on inline sources that fixes what it must and must not catch,
// and moduleQmlFollowsTheRules then runs every rule over the real QML files.
class PlainTextRuleTest : public QObject {
    Q_OBJECT

private slots:
    // Each _data slot supplies rows of a source and the expected count of breaches, and the slot
    // after it compares the checker's result count with that number.
    void rulesCatchWhatTheyGuard_data();
    void rulesCatchWhatTheyGuard();
    void colourRuleCatchesWhatItGuards_data();
    void colourRuleCatchesWhatItGuards();
    void themeImportRuleCatchesWhatItGuards_data();
    void themeImportRuleCatchesWhatItGuards();
    void sizeRuleCatchesWhatItGuards_data();
    void sizeRuleCatchesWhatItGuards();
    void moduleQmlFollowsTheRules();

private:
    // Each checker returns one "file:line: match" entry per breach, or nothing if the file is
    // exempt; being static, the checkers can be fed inline sources as well as real files.
    static QStringList check(const QString& file, const QString& source);
    static QStringList checkColours(const QString& file, const QString& source);
    static QStringList checkThemeImport(const QString& file, const QString& source);
    static QStringList checkSizes(const QString& file, const QString& source);
};

QStringList PlainTextRuleTest::check(const QString& file, const QString& source)
{
    // Only the last path segment is compared, so PlainLabel.qml or PlainText.qml is exempt in any
    // folder.
    if (kPlainComponents.contains(file.section(u'/', -1)))
        return {};
    // An object of the bare type (not Text.PlainText, not ButtonLabel), and any text format.
    static const QRegularExpression bareText(QStringLiteral("(?<![\\w.])(?:Text|Label)\\s*\\{"));
    // Any textFormat binding is refused, even on a plain component: "PlainLabel { textFormat:
    // Text.RichText }" counts once.
    static const QRegularExpression format(QStringLiteral("\\btextFormat\\s*:"));
    // Comments and strings are blanked first, so "Label { " in a string or comment is not matched,
    // and lines stay where they were so the reported line numbers still hold.
    const QString code = codeOnly(source);
    // Both lists are joined, so one file can report bare types and hand-set formats together.
    return breaches(file, code, bareText) + breaches(file, code, format);
}

QStringList PlainTextRuleTest::checkColours(const QString& file, const QString& source)
{
    // The palette is exempt by its file name at any depth; it is the one place where colours may
    // be spelt out.
    if (file.section(u'/', -1) == kTheme)
        return {};
    // A colour spelt out: "#RRGGBB" (with or without alpha), a colour's name, or one made by Qt.
    // A name compared with (colourName === "green") is a word, not a colour; "transparent" is no colour.
    static const QRegularExpression spelt([] {
        // The alternation is built once from every colour name QColor knows, and it is matched
        // case-insensitively so that "Black" counts as well as "black".
        QStringList names = QColor::colorNames();
        // With "transparent" gone, border.color: "transparent" passes, as the "theme names" row
        // expects.
        names.removeAll(QStringLiteral("transparent"));
        // First branch: 3 to 8 hex digits filling a quoted string, with the closing quote matched
        // to the opening one by backreference. Second branch: a quoted colour name that fills the
        // whole string and is not preceded by === or !== (with or without one space). Third
        // branch: a Qt.rgba, Qt.hsla or Qt.hsva call. So "#1 seller" and "redButton" pass, because
        // neither string is only a colour.
        return QRegularExpression(QStringLiteral("([\"'])#[0-9A-Fa-f]{3,8}\\1|(?<![=!]==\\s)(?<![=!]==)([\"'])(?:%1)\\2"
                                                 "|\\bQt\\.(?:rgba|hsla|hsva)\\s*\\(")
                                      .arg(names.join(u'|')),
                                  QRegularExpression::CaseInsensitiveOption);
    }());
    // Strings are kept here because colours live in them; comments are still blanked, so "// was
    // \"#FF5722\"" is not counted.
    return breaches(file, codeOnly(source, true), spelt);
}

QStringList PlainTextRuleTest::checkThemeImport(const QString& file, const QString& source)
{
    // Files beside the palette see it without an import.
    if (!file.contains(u'/'))
        return {};
    // The word boundary keeps a longer name ending in AppTheme, such as MyAppTheme., from counting
    // as a use of the palette.
    static const QRegularExpression usesTheme(QStringLiteral("\\bAppTheme\\."));
    // The import counts only when it stands alone on its line, so a line with anything after
    // "import Brevlo" does not satisfy the rule.
    static const QRegularExpression importsModule(QStringLiteral("^\\s*import\\s+Brevlo\\s*$"),
                                                  QRegularExpression::MultilineOption);
    // The code is searched with comments blanked, so "// import Brevlo" does not count as the
    // import; the "import only in a comment" row expects one breach.
    const QString code = codeOnly(source);
    if (!code.contains(usesTheme) || code.contains(importsModule))
        return {};
    // One message per file, however many times it uses the palette.
    return {file + QStringLiteral(": uses AppTheme without import Brevlo")};
}

QStringList PlainTextRuleTest::checkSizes(const QString& file, const QString& source)
{
    // The theme is exempt, since it is where the size tokens are defined with numbers.
    if (file.section(u'/', -1) == kTheme)
        return {};
    // A binding of a sized property whose statement holds a number that is no operand of * or /;
    // 0 and 1 are no sizes (no gap, a hairline).
    static const QRegularExpression sized(
        QStringLiteral("(?<![\\w.])(?:[A-Za-z]\\w*\\.)*(?:pixelSize|pointSize|radius|spacing|rowSpacing|columnSpacing"
                       "|margins|\\w*Margin|padding|\\w*Padding)\\s*:[^;}\\n]*?"
                       "(?<![\\w.*/])(?<![*/]\\s)(?![01](?:\\.0*)?(?![\\w.]))\\d+(?:\\.\\d+)?(?![\\w.])(?!\\s*[*/])"));
    // The rule takes a listed property, optionally qualified (anchors.margins, font.pixelSize),
    // and searches only up to the next ;, } or newline. It finds the first number there that is
    // not part of a name or dotted path, not directly after * or /, and not before * or /. 0, 1,
    // 0.0 and -1 are let through; -8 is caught at its 8, and 12.5 is caught as one number. The
    // search restarts after a match and needs a property name again, so a binding such as
    // "padding: AppTheme.spacingLarge + 4" yields one breach. letterSpacing, spacingHint and
    // marginsOf do not match, because the names are case-sensitive and must be followed by a
    // colon.
    return breaches(file, codeOnly(source), sized);
}

void PlainTextRuleTest::rulesCatchWhatTheyGuard_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("breaches");
    QTest::newRow("bare label") << "Item {\n    Label { text: name }\n}" << 1;
    // "Text{" without a space still counts, since the pattern allows no space before the brace.
    QTest::newRow("bare text, one line") << "Row { Text{ text: a } Text { text: b } }" << 2;
    QTest::newRow("inline component") << "Item { component Caption: Label { } }" << 1;
    QTest::newRow("content item") << "Button { contentItem: Label { text: parent.text } }" << 1;
    QTest::newRow("format by hand") << "PlainLabel { textFormat: Text.RichText }" << 1;
    QTest::newRow("plain components") << "PlainLabel { wrapMode: Text.WordWrap }\nPlainText { }" << 0;
    // The lookbehind refuses a word character or a dot before the type, so ButtonLabel,
    // RichTextLabel and Text.PlainText are not bare types.
    QTest::newRow("other types ending alike") << "ButtonLabel { }\nRichTextLabel { }" << 0;
    QTest::newRow("comments and strings") << "// a Label { here\nPlainLabel { text: \"Label { \" } /* Text { */" << 0;
}

void PlainTextRuleTest::rulesCatchWhatTheyGuard()
{
    QFETCH(QString, source);
    QFETCH(int, breaches);
    // A root-level name is used so that no row is exempt as a plain component.
    QCOMPARE(check(QStringLiteral("Screen.qml"), source).size(), qsizetype(breaches));
}

void PlainTextRuleTest::colourRuleCatchesWhatItGuards_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("breaches");
    QTest::newRow("hex") << "Screen.qml"
                         << "Rectangle { color: \"#2E7D32\" }" << 1;
    QTest::newRow("hex with alpha, short hex") << "Screen.qml"
                                               << "Rectangle { color: '#33FFFFFF'; border.color: \"#fff\" }" << 2;
    QTest::newRow("names") << "Screen.qml"
                           << "PlainLabel { color: on ? \"white\" : \"Black\" }" << 2;
    QTest::newRow("made by Qt") << "Screen.qml"
                                << "Rectangle { color: Qt.rgba(1, 0, 0, 0.5); border.color: Qt.hsla (0, 1, 1, 1) }"
                                << 2;
    QTest::newRow("theme names") << "Screen.qml"
                                 << "Rectangle { color: AppTheme.accent; border.color: \"transparent\" }" << 0;
    // The name after === is a word being compared, so the rule lets it through.
    QTest::newRow("name compared as a word")
        << "Screen.qml"
        << "MaterialIcon { name: colourName === \"green\" ? \"check\" : \"error\" }" << 0;
    QTest::newRow("texts that are no colours") << "Screen.qml"
                                               << "PlainLabel { text: \"#1 seller\"; objectName: \"redButton\" }" << 0;
    QTest::newRow("comments") << "Screen.qml"
                              << "// was \"#FF5722\"\nRectangle { /* \"white\" */ }" << 0;
    // The same hex that counts in Screen.qml passes in the palette.
    QTest::newRow("the palette itself") << "AppTheme.qml"
                                        << "QtObject { readonly property color accent: \"#EF6C00\" }" << 0;
}

void PlainTextRuleTest::colourRuleCatchesWhatItGuards()
{
    QFETCH(QString, file);
    QFETCH(QString, source);
    QFETCH(int, breaches);
    QCOMPARE(checkColours(file, source).size(), qsizetype(breaches));
}

void PlainTextRuleTest::themeImportRuleCatchesWhatItGuards_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("breaches");
    QTest::newRow("palette without the import") << "merchants/Card.qml"
                                                << "import QtQuick\nRectangle { color: AppTheme.surface }" << 1;
    QTest::newRow("palette with the import")
        << "merchants/Card.qml"
        << "import QtQuick\nimport Brevlo\nRectangle { color: AppTheme.surface }" << 0;
    QTest::newRow("import only in a comment") << "merchants/Card.qml"
                                              << "// import Brevlo\nRectangle { color: AppTheme.surface }" << 1;
    QTest::newRow("no palette") << "merchants/Card.qml"
                                << "import QtQuick\nRectangle { }" << 0;
    // A file at the root sees the palette without importing the module.
    QTest::newRow("beside the palette") << "PlainLabel.qml"
                                        << "import QtQuick\nLabel { color: AppTheme.text }" << 0;
}

void PlainTextRuleTest::themeImportRuleCatchesWhatItGuards()
{
    QFETCH(QString, file);
    QFETCH(QString, source);
    QFETCH(int, breaches);
    QCOMPARE(checkThemeImport(file, source).size(), qsizetype(breaches));
}

void PlainTextRuleTest::sizeRuleCatchesWhatItGuards_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("breaches");
    // pointSize inside a grouped font block counts like font.pixelSize.
    QTest::newRow("font sizes")
        << "Screen.qml"
        << "PlainLabel { font.pixelSize: 15 }\nText.PlainText { font { pointSize: 9; bold: true } }" << 2;
    QTest::newRow("radius") << "Screen.qml"
                            << "Rectangle { radius: 12 }" << 1;
    QTest::newRow("spacings") << "Screen.qml"
                              << "RowLayout { spacing: 8 }\nGridLayout { rowSpacing: 4; columnSpacing: 4 }" << 3;
    QTest::newRow("margins and padding")
        << "Screen.qml"
        << "Item { anchors.margins: 16; Layout.leftMargin: 20; leftPadding: 44; padding: 12.5; bottomMargin: 88 }" << 5;
    // The 0 in "first ? 0 : 16" is allowed but the 16 is not; -8 counts through its 8, and "+ 4"
    // after a token still counts.
    QTest::newRow("inside an expression")
        << "Screen.qml"
        << "Item { Layout.leftMargin: first ? 0 : 16; anchors.topMargin: -8; padding: AppTheme.spacingLarge + 4 }" << 3;
    QTest::newRow("zero, one and tokens")
        << "Screen.qml"
        << "Item { spacing: 0; anchors.margins: 1; radius: AppTheme.radiusLarge; padding: -1; topMargin: 0.0 }" << 0;
    // Numbers used as factors, before or after * and /, are not sizes.
    QTest::newRow("factors of a size")
        << "Screen.qml"
        << "Rectangle { radius: width / 2; padding: AppTheme.spacingSmall * 2; spacing: 3*AppTheme.spacingTiny }" << 0;
    // Properties outside the list, and names that only start with a listed word, are never
    // checked.
    QTest::newRow("other numbers") << "Screen.qml"
                                   << "Item { width: 40; font.letterSpacing: 2; Layout.preferredHeight: 56; "
                                      "spacingHint: 3; marginsOf: 5 }"
                                   << 0;
    QTest::newRow("comments and strings") << "Screen.qml"
                                          << "// radius: 12\nPlainLabel { text: \"padding: 8\" } /* spacing: 4 */" << 0;
    QTest::newRow("the theme itself") << "AppTheme.qml"
                                      << "QtObject { readonly property int radiusLarge: 12; radius: 12 }" << 0;
}

void PlainTextRuleTest::sizeRuleCatchesWhatItGuards()
{
    QFETCH(QString, file);
    QFETCH(QString, source);
    QFETCH(int, breaches);
    QCOMPARE(checkSizes(file, source).size(), qsizetype(breaches));
}

// Every .qml file under the root is read, at any depth, and each rule's breaches are collected
// separately. The asserts run only after the walk, so one failure lists every offending place for
// that rule.
void PlainTextRuleTest::moduleQmlFollowsTheRules()
{
    QStringList imports;
    QStringList colours;
    QStringList sizes;
    QStringList found;
    int files = 0;
    QDirIterator it(kAppFolder, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // A file that cannot be opened fails the test with its path.
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        // Dropping the root and its separator gives names like "merchants/Card.qml", which the
        // checkers' exemptions and messages use.
        const QString name = file.fileName().mid(kAppFolder.size() + 1);
        const QString source = QString::fromUtf8(file.readAll());
        found += check(name, source);
        colours += checkColours(name, source);
        imports += checkThemeImport(name, source);
        sizes += checkSizes(name, source);
        ++files;
    }
    // Requiring more than 40 files keeps a wrong or empty root from passing with nothing checked.
    QVERIFY2(files > 40, qPrintable(QStringLiteral("only %1 QML files under %2").arg(files).arg(kAppFolder)));
    QVERIFY2(found.isEmpty(), qPrintable("use PlainLabel or PlainText:\n" + found.join(u'\n')));
    QVERIFY2(colours.isEmpty(), qPrintable("name the colour in AppTheme:\n" + colours.join(u'\n')));
    // The import messages already say what is wrong, so they need no heading.
    QVERIFY2(imports.isEmpty(), qPrintable(imports.join(u'\n')));
    QVERIFY2(sizes.isEmpty(), qPrintable("take the size from AppTheme:\n" + sizes.join(u'\n')));
}

// Only files and text are handled, so no GUI application is started.
QTEST_GUILESS_MAIN(PlainTextRuleTest)
#include "plain_text_rule_test.moc"
