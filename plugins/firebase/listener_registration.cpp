/*
 * Wraps one listener id handed out by a LiveListening; destroying the registration cancels it, and
 * a second cancel does nothing because the pointer is cleared.
 */
#include "firebase/listener_registration.h"

#include "firebase/live_listening.h"

namespace firebase {

ListenerRegistration::ListenerRegistration(LiveListening* live, int id) : m_live(live), m_id(id) { }

ListenerRegistration::~ListenerRegistration()
{
    cancel();
}

void ListenerRegistration::cancel()
{
    if (m_live)
        m_live->remove(m_id);
    m_live = nullptr;
}

bool ListenerRegistration::isActive() const
{
    return m_live && m_live->isListening(m_id);
}

} // namespace firebase
