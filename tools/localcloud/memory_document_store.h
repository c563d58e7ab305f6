/*
 * Implements DocumentStore with nested in-memory maps, from collection name to document id to
 * fields. One mutex guards both levels, so calls from several server threads take turns.
 */
#pragma once

#include "document_store.h"

#include <map>
#include <mutex>

// Documents held in this process only; lost when it stops.
class MemoryDocumentStore final : public DocumentStore {
public:
    std::optional<Json> get(const std::string &collection, const std::string &id) override;
    void set(const std::string &collection, const std::string &id, const Json &fields) override;
    std::string add(const std::string &collection, const Json &fields) override;
    void remove(const std::string &collection, const std::string &id) override;
    std::vector<Document> list(const std::string &collection) override;
    std::vector<Document> where(const std::string &collection, const std::string &field, const Json &value) override;
    void clear() override;

private:
    std::mutex mutex_;
    // std::map keeps ids sorted, so list and where return documents in id order, not in the order
    // they were added.
    std::map<std::string, std::map<std::string, Json>> collections_;
};
