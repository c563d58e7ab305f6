#pragma once

#include "backend_action.h"

#include "keyed_locks.h"

class IdTokenCheck;

struct BackendResponse {
    int status = 200;
    Json body;
};

// The backend's single path: parses the action request, checks the caller and runs the action.
class Backend {
public:
    Backend(BackendServices& services, IdTokenCheck& token_check);

    BackendResponse handle(const std::string& body, const std::string& authorization);

private:
    BackendServices& m_services;
    IdTokenCheck& m_token_check;
    ActionTable m_actions;
    KeyedLocks m_locks;
};
