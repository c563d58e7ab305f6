#pragma once

// Reading the module's QML sources for the rule tests.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The source with comments, and string literals unless kept, blanked; lines kept where they were.
inline QString codeOnly(const QString& source, bool keepStrings = false)
{
    static const QRegularExpression noise(
        QStringLiteral("//[^\\n]*|/\\*.*?\\*/|\"(?:\\\\.|[^\"\\\\\\n])*\"|'(?:\\\\.|[^'\\\\\\n])*'"),
        QRegularExpression::DotMatchesEverythingOption);
    QString code = source;
    QRegularExpressionMatchIterator it = noise.globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (keepStrings && !match.captured().startsWith(u'/'))
            continue;
        for (qsizetype i = match.capturedStart(); i < match.capturedEnd(); ++i) {
            if (code[i] != u'\n')
                code[i] = u' ';
        }
    }
    return code;
}

// "file:line: what" for every place in the code that matches rule.
inline QStringList breaches(const QString& file, const QString& code, const QRegularExpression& rule)
{
    QStringList found;
    QRegularExpressionMatchIterator it = rule.globalMatch(code);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype line = code.left(match.capturedStart()).count(u'\n') + 1;
        found.append(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(match.captured().simplified()));
    }
    return found;
}
