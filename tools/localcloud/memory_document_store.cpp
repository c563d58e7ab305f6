/*
 * Keeps every collection as a sorted map from document id to its JSON fields, behind one mutex
 * that each method taking it holds for its whole body. Reads hand back copies, so a caller works
 * on a snapshot that later writes do not change. add and where do not touch the maps themselves:
 * add goes through set, and where goes through list.
 */
#include "memory_document_store.h"

std::optional<Json> MemoryDocumentStore::get(const std::string &collection, const std::string &id)
{
    std::lock_guard lock(mutex_);
    const auto documents = collections_.find(collection);
    if (documents == collections_.end())
        return std::nullopt;
    const auto document = documents->second.find(id);
    if (document == documents->second.end())
        return std::nullopt;
    return document->second;
}

void MemoryDocumentStore::set(const std::string &collection, const std::string &id, const Json &fields)
{
    std::lock_guard lock(mutex_);
    // operator[] creates the collection on first use, and the write replaces the whole document
    // rather than merging its fields.
    collections_[collection][id] = fields;
}

std::string MemoryDocumentStore::add(const std::string &collection, const Json &fields)
{
    // The id is made before any lock is taken; set locks by itself, and std::mutex is not
    // recursive, so add must not hold the lock when it calls set.
    const std::string id = new_document_id();
    set(collection, id, fields);
    return id;
}

void MemoryDocumentStore::remove(const std::string &collection, const std::string &id)
{
    std::lock_guard lock(mutex_);
    const auto documents = collections_.find(collection);
    if (documents != collections_.end())
        documents->second.erase(id);
}

std::vector<Document> MemoryDocumentStore::list(const std::string &collection)
{
    std::lock_guard lock(mutex_);
    std::vector<Document> result;
    const auto documents = collections_.find(collection);
    if (documents != collections_.end()) {
        for (const auto &[id, fields] : documents->second)
            result.push_back({id, fields});
    }
    return result;
}

std::vector<Document> MemoryDocumentStore::where(const std::string &collection, const std::string &field,
                                                 const Json &value)
{
    std::vector<Document> result;
    // list copies the documents under the lock, so the filter runs on that copy without holding
    // it; a document without the field never matches, and a number does not equal the same digits
    // given as text.
    for (Document &document : list(collection)) {
        const auto it = document.fields.find(field);
        if (it != document.fields.end() && *it == value)
            result.push_back(std::move(document));
    }
    return result;
}

void MemoryDocumentStore::clear()
{
    std::lock_guard lock(mutex_);
    collections_.clear();
}
