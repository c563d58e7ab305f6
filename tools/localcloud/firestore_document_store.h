/*
 * Declares a DocumentStore kept in the Firestore emulator and reached over its REST API. Each
 * public operation goes through call, which sends a method, target and optional JSON body and
 * returns the status with the parsed body. Connections are pooled: take_client hands out an
 * httplib client, and return_client puts it back in m_idle_clients for reuse. m_clients_mutex
 * guards that pool. resource_name builds a document's path from its collection and id.
 */
#pragma once

#include "document_store.h"

#include <memory>
#include <mutex>
#include <vector>

namespace httplib {
class Client;
}

// Documents in the Cloud Firestore emulator, reached over its REST API as the administrator (security rules
// do not apply). A failed call throws std::runtime_error with Firestore's status.
class FirestoreDocumentStore final : public DocumentStore {
public:
    FirestoreDocumentStore(std::string host_port, std::string project);
    ~FirestoreDocumentStore() override;

    std::optional<Json> get(const std::string& collection, const std::string& id) override;
    void set(const std::string& collection, const std::string& id, const Json& fields) override;
    std::string add(const std::string& collection, const Json& fields) override;
    void remove(const std::string& collection, const std::string& id) override;
    std::vector<Document> list(const std::string& collection) override;
    std::vector<Document> where(const std::string& collection, const std::string& field, const Json& value) override;
    bool update(const std::string& collection, const std::string& id, const Json& changes,
                const std::vector<std::string>& removed_fields) override;
    std::vector<std::string> add_all(const std::string& collection, const std::vector<Json>& documents) override;
    std::optional<std::vector<long long>>
    increment(const std::string& collection, const std::string& id, const std::string& map_field,
              const std::vector<std::pair<std::string, long long>>& deltas) override;
    void clear() override;

private:
    // The outcome of one REST call: the HTTP status and the parsed JSON body; status defaults to 0
    // and body to null.
    struct Reply {
        int status = 0;
        Json body;
    };
    // body defaults to null, so calls that send no content can leave it out.
    Reply call(const std::string& method, const std::string& target, const Json& body = nullptr);
    [[nodiscard]] std::string resource_name(const std::string& collection, const std::string& id) const;
    std::unique_ptr<httplib::Client> take_client();
    void return_client(std::unique_ptr<httplib::Client> client);

    std::string m_host_port;
    std::string m_documents_root; // "/v1/projects/<project>/databases/(default)/documents"
    std::string m_emulator_documents; // the emulator's own path that removes every document
    // Guards m_idle_clients, which take_client and return_client share across calls.
    std::mutex m_clients_mutex;
    std::vector<std::unique_ptr<httplib::Client>> m_idle_clients; // kept alive between calls
};
