/*
 * Holds the problem text and signals only on a real change.
 */
#include "form_state.h"

void FormState::setProblem(const QString& message)
{
    if (m_problem == message)
        return;
    m_problem = message;
    emit problemChanged();
}
