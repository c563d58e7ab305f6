#include "firebase/listener_registration.h"

#include "firebase/live_queries.h"

namespace firebase {

ListenerRegistration::ListenerRegistration(LiveQueries* live, int id) : live_(live), id_(id) {}

ListenerRegistration::~ListenerRegistration()
{
    cancel();
}

void ListenerRegistration::cancel()
{
    if (live_)
        live_->remove(id_);
    live_ = nullptr;
}

bool ListenerRegistration::isActive() const
{
    return live_ && live_->isListening(id_);
}

} // namespace firebase
