/*
 * Bundles the server's shared state into one object built from the command-line options.
 */
#pragma once

#include "backend.h"
#include "command_line.h"
#include "firestore_document_store.h"
#include "id_token_check.h"
#include "one_time_codes.h"
#include "reply_script.h"
#include "request_log.h"
#include "stop_signal.h"
#include "user_accounts.h"

// Everything the server's paths share.
struct LocalCloud {
    // Members are built in declaration order, not in the order written here. So documents,
    // accounts, codes and token_check exist before services takes them, and backend takes
    // services.
    explicit LocalCloud(const Options& options)
        : documents(options.firestore_emulator, options.project)
        , accounts(options.auth_emulator, options.project)
        , token_check(options.auth_emulator)
        , services{documents, accounts, codes, options.tallyvane_dir}
        , backend(services, token_check)
    {
    }

    // Forgets every record, code, recorded request and scripted reply.
    void reset();

    RequestLog requests;
    ReplyScript script;
    FirestoreDocumentStore documents;
    UserAccounts accounts;
    OneTimeCodes codes;
    IdTokenCheck token_check;
    BackendServices services;
    Backend backend;
    StopSignal stop;
};
