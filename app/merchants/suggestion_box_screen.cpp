/*
 * Sends one suggestion to the "suggestions" collection, made of a category from a fixed table of
 * four, the trimmed text and a server timestamp. The first submission waits out a timed pause
 * before writing; later ones write at once. A failed write clears submitting, and a successful one
 * shows thanks and then asks once to close.
 */
#include "suggestion_box_screen.h"

#include "app_services.h"
#include "debug_output.h"
#include "firebase_error_text.h"

#include <firebase/field_value.h>
#include <firebase/firestore.h>

#include <QColor>

namespace {

struct Category {
    const char* emoji;
    const char* title;
    const char* color;
};

// The order gives the category indexes, from 0 for Idea to 3 for Performance; color is hex text
// that is parsed into a QColor for QML.
constexpr Category kCategories[] = {
    {"💡", "Idea", "#FF9800"},
    {"🔥", "Feature", "#F44336"},
    {"🎨", "Design", "#9C27B0"},
    {"⚡", "Performance", "#2196F3"},
};

} // namespace

SuggestionBoxScreenState::SuggestionBoxScreenState(QObject* parent) : ScreenState(parent)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(kSubmitPauseMs);
}

QVariantList SuggestionBoxScreenState::categories()
{
    QVariantList list;
    for (const Category& category : kCategories)
        list.append(QVariantMap{{QStringLiteral("emoji"), QString::fromUtf8(category.emoji)},
                                {QStringLiteral("title"), QString::fromUtf8(category.title)},
                                {QStringLiteral("color"), QColor(QString::fromLatin1(category.color))}});
    return list;
}

void SuggestionBoxScreenState::selectCategory(int index)
{
    // Indexes outside 0 to 3 (such as -1 or 4) are ignored, as is the current one, so
    // selectedCategoryChanged always means a real change.
    if (index < 0 || index >= int(std::size(kCategories)) || index == m_selectedCategory)
        return;
    m_selectedCategory = index;
    emit selectedCategoryChanged();
}

void SuggestionBoxScreenState::submitSuggestion()
{
    const QString message = m_text.trimmed();
    // m_submitting blocks another press until a write fails; after a success it stays set.
    if (message.isEmpty() || m_submitting)
        return;
    setSubmitting(true);
    if (m_pauseDone) {
        write(message);
        return;
    }
    // The pause is the timer's: when the screen goes first, nothing is written.
    disconnect(&m_pause, &QTimer::timeout, this, nullptr);
    connect(&m_pause, &QTimer::timeout, this, [this, message] {
        m_pauseDone = true;
        write(message);
    });
    m_pause.start();
}

void SuggestionBoxScreenState::write(const QString& message)
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    if (!firestore) {
        // Without Firestore the press is undone, so the button works again.
        setSubmitting(false);
        return;
    }
    // The category selected now, after the pause; the text taken when the button was pressed.
    const Category& category = kCategories[m_selectedCategory];
    const QVariantMap record{{QStringLiteral("message"), message},
                             {QStringLiteral("category"), QString::fromUtf8(category.title)},
                             {QStringLiteral("emoji"), QString::fromUtf8(category.emoji)},
                             {QStringLiteral("createdAt"), firebase::FieldValue::serverTimestamp()}};
    firestore->addDocument(QStringLiteral("suggestions"), record, this, [this](firebase::Result<QString> written) {
        if (!written.ok()) {
            debugLine(QStringLiteral("SUGGESTION ERROR: ") + firebaseErrorText(written.error()));
            setSubmitting(false);
            return;
        }
        m_submitted = true;
        emit submittedChanged();
        // The thanks stay up for kThanksMs before leave asks to close.
        QTimer::singleShot(kThanksMs, this, &SuggestionBoxScreenState::leave);
    });
}

void SuggestionBoxScreenState::leave()
{
    // leave acts at most once, so closeRequested is emitted once.
    if (m_left)
        return;
    m_left = true;
    emit closeRequested();
}

void SuggestionBoxScreenState::setSubmitting(bool submitting)
{
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged();
}
