#pragma once

#include "backend_action.h"

#include <mutex>

class IdTokenCheck;

struct BackendResponse {
    int status = 200;
    Json body;
};

// The backend's single path: parses the action request, checks the caller and runs the action.
class Backend {
public:
    Backend(BackendServices &services, IdTokenCheck &token_check);

    BackendResponse handle(const std::string &body, const std::string &authorization);

private:
    BackendServices &services_;
    IdTokenCheck &token_check_;
    ActionTable actions_;
    std::mutex state_mutex_; // one action at a time: each reads and then writes several documents
};
