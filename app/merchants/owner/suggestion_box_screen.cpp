/*
 * Turns a typed suggestion and a chosen category into one new Firestore document in "suggestions",
 * then thanks the user and asks for the box to close. submitSuggestion takes the trimmed text and
 * waits kSubmitPauseMs, but only before the first write. It then hands the text to write, which
 * reads the category selected at that moment and adds the record. After a successful write,
 * submitted turns true and leave runs kThanksMs later. leave emits closeRequested only for the
 * first of "Close", the back control or that timer.
 */
#include "suggestion_box_screen.h"

#include "app_services.h"
#include "debug_output.h"
#include "firebase_error_text.h"

#include <firebase/field_value.h>
#include <firebase/firestore.h>

#include <QColor>
#include <QTimer>

namespace {

// emoji and title go into the written record; color is used only by the picker, parsed by QColor
// from its hex text.
struct Category {
    const char* emoji;
    const char* title;
    const char* color;
};

// The position in this table is the index that selectedCategory holds, so reordering changes what
// a stored index means; index 0 ("Idea") is the default because m_selectedCategory starts at 0.
constexpr Category kCategories[] = {
    {"💡", "Idea", "#FF9800"},
    {"🔥", "Feature", "#F44336"},
    {"🎨", "Design", "#9C27B0"},
    {"⚡", "Performance", "#2196F3"},
};

} // namespace

SuggestionBoxScreenState::SuggestionBoxScreenState(QObject* parent) : ScreenState(parent) { }

QVariantList SuggestionBoxScreenState::categories()
{
    // One map per category in table order, so row n of a picker matches selectCategory(n).
    QVariantList list;
    for (const Category& category : kCategories)
        list.append(QVariantMap{{QStringLiteral("emoji"), QString::fromUtf8(category.emoji)},
                                {QStringLiteral("title"), QString::fromUtf8(category.title)},
                                {QStringLiteral("color"), QColor(QString::fromLatin1(category.color))}});
    return list;
}

void SuggestionBoxScreenState::selectCategory(int index)
{
    // Out-of-range indexes are dropped rather than clamped, so m_selectedCategory stays a valid
    // index into kCategories, which write relies on; with four categories, -1 and 4 both return,
    // and choosing the current index again emits nothing.
    if (index < 0 || index >= int(std::size(kCategories)) || index == m_selectedCategory)
        return;
    m_selectedCategory = index;
    emit selectedCategoryChanged();
}

void SuggestionBoxScreenState::submitSuggestion()
{
    // Whitespace-only text writes nothing, and a tap while busy() is true is dropped, so only one
    // pause-and-write runs at a time.
    const QString message = m_text.trimmed();
    if (message.isEmpty() || busy())
        return;
    // afterPause marks the pause done, so a later submission (for example after a failed write)
    // skips the pause and writes at once.
    auto afterPause = onReply(
        [this, message] {
            m_pauseDone = true;
            write(message);
        },
        {.busy = true});
    if (m_pauseDone) {
        afterPause();
        return;
    }
    // The pause is a timer of this screen: when the screen goes first, nothing is written.
    QTimer::singleShot(kSubmitPauseMs, this, std::move(afterPause));
}

void SuggestionBoxScreenState::write(const QString& message)
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    if (!firestore)
        return;
    // The category selected now, after the pause; the text taken when the button was pressed.
    const Category& category = kCategories[m_selectedCategory];
    const QVariantMap record{{QStringLiteral("message"), message},
                             {QStringLiteral("category"), QString::fromUtf8(category.title)},
                             {QStringLiteral("emoji"), QString::fromUtf8(category.emoji)},
                             {QStringLiteral("createdAt"), firebase::FieldValue::serverTimestamp()}};
    // On failure the error is only logged: submitted stays false and the box stays open, so the
    // user can submit again.
    firestore->addDocument(QStringLiteral("suggestions"), record, this,
                           onReply(
                               [this](firebase::Result<QString> written) {
                                   if (!written.ok()) {
                                       debugLine(QStringLiteral("SUGGESTION ERROR: ") +
                                                 firebaseErrorText(written.error()));
                                       return;
                                   }
                                   m_submitted = true;
                                   emit submittedChanged();
                                   // The thanks timer is parented to this object, so leave never
                                   // runs on a destroyed screen.
                                   QTimer::singleShot(kThanksMs, this, &SuggestionBoxScreenState::leave);
                               },
                               {.busy = true}));
}

void SuggestionBoxScreenState::leave()
{
    // The first caller sets m_left; later calls from the other close paths do nothing.
    if (m_left)
        return;
    m_left = true;
    emit closeRequested();
}
