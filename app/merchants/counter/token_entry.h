#pragma once

#include "counter_sale.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class HardwareScanner;

// How a shopper's purchase token reaches the counter: typed into the token field (it goes once
// it has ten characters), or scanned while the field does not have the focus, no purchase is
// pending and the counter is the top screen. It asks the view to fill and focus the field.
class TokenEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the counter")
    Q_PROPERTY(bool fieldHasFocus MEMBER m_fieldHasFocus NOTIFY fieldHasFocusChanged)
    Q_PROPERTY(bool onTop MEMBER m_onTop NOTIFY onTopChanged)

public:
    // submit: a normalised token to validate.
    TokenEntry(const CounterSale& sale, std::function<void(const QString&)> submit, QObject* parent = nullptr);
    ~TokenEntry() override;

    // From now on the scanner's keys are taken while the counter may take a token.
    void listen();
    // A change the user made to the token field.
    void edited(const QString& text);
    // That token was refused: keys typed after it start the next one.
    void refused(const QString& token);
    // A scan under way is forgotten.
    void resetScanner();
    // Without a purchase the token field takes the keys again.
    void keepReady();

signals:
    void fieldHasFocusChanged();
    void onTopChanged();
    // The program puts this text into the token field.
    void textSetRequested(const QString& text);
    void focusRequested();
    void focusReleaseRequested();

private:
    void scanned(const QString& code);

    const CounterSale& m_sale;
    std::function<void(const QString&)> m_submit;
    bool m_fieldHasFocus = false;
    // No other screen is pushed over the counter: the scanner's keys are the counter's.
    bool m_onTop = true;
    // The token that was last refused, while it still stands alone in the field.
    QString m_refusedToken;
    std::unique_ptr<HardwareScanner> m_scanner;
};
