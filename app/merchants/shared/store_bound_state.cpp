/*
 * Stores the store id QML sets, and signals only when the value actually changes.
 */
#include "store_bound_state.h"

void StoreBoundState::setStoreId(const QString& storeId)
{
    if (m_storeId == storeId)
        return;
    m_storeId = storeId;
    emit storeIdChanged();
}
