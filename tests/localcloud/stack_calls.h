#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <string>

using Json = nlohmann::ordered_json;

// Real HTTP to the local stack: the local cloud's backend path and control path, and the emulators' own
// administrative REST calls, which show what the local cloud really stored. Hosts come from the environment
// the stack's fixture sets (FIRESTORE_EMULATOR_HOST, FIREBASE_AUTH_EMULATOR_HOST, BREVLO_LOCALCLOUD_URL).
class StackCalls {
public:
    struct Reply {
        int status = 0; // 0: no connection
        Json body; // discarded when not JSON
    };

    StackCalls();

    // False when the stack's environment is not set.
    [[nodiscard]] bool configured() const;

    // A sign-in account with that uid; false when the Auth emulator refused it.
    bool createUser(const std::string& uid, const std::string& email, const std::string& password);
    // An ID token of a password sign-in; empty on failure.
    std::string idToken(const std::string& email, const std::string& password);

    // One backend action, posted as the app posts it.
    Reply action(const Json& body, const std::string& idToken);

    // Documents through the local cloud's control path ("stores/s1/purchases/p1"), fields in its plain form.
    bool putDocument(const std::string& path, const Json& fields);
    Json controlDocument(const std::string& path);
    // Any other call on the control path ("/_control/outbox", "/_control/clock").
    Reply control(const std::string& method, const std::string& path, const Json& body = nullptr);

    // A document as the Firestore emulator holds it: typed "fields", no "name" when it is missing.
    Json storedDocument(const std::string& path);
    // The emulator's answer to a structured query on the documents under parent ("" for the root).
    Json runQuery(const std::string& parent, const Json& structuredQuery);

private:
    Reply call(const std::string& hostPort, const std::string& method, const std::string& target, const Json& body,
               const std::string& bearer);

    std::string m_firestoreHost;
    std::string m_authHost;
    std::string m_localCloudHost;
};

// A value's text for comparisons: a string as it is, anything else as its JSON text.
QString text(const Json& value);

// A short random text that keeps one run's records apart from another's.
std::string runPrefix();

// The current time as an RFC 3339 timestamp in UTC, and the local midnight that starts today.
std::string nowTimestamp();
std::string startOfTodayTimestamp();
