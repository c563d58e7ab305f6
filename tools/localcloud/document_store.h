#pragma once

#include "json_fields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A collection is addressed by its path ("stores", "stores/<id>/staff"), as in Firestore.
// Timestamps are held as {"$timestamp": "<RFC 3339 text>"} so that they are written as timestamp values.
struct Document {
    std::string id;
    Json fields;
};

class DocumentStore {
public:
    virtual ~DocumentStore() = default;

    virtual std::optional<Json> get(const std::string& collection, const std::string& id) = 0;
    // Creates the document or replaces all of its fields.
    virtual void set(const std::string& collection, const std::string& id, const Json& fields) = 0;
    // Creates a document with a new random id and returns that id.
    virtual std::string add(const std::string& collection, const Json& fields) = 0;
    virtual void remove(const std::string& collection, const std::string& id) = 0;
    // Every document of the collection, by document id.
    virtual std::vector<Document> list(const std::string& collection) = 0;
    // The documents whose field equals the value, by document id.
    virtual std::vector<Document> where(const std::string& collection, const std::string& field, const Json& value) = 0;
    // Sets the given top-level fields, removes the named ones and keeps the others; false when the document
    // does not exist.
    virtual bool update(const std::string& collection, const std::string& id, const Json& changes,
                        const std::vector<std::string>& removed_fields = {}) = 0;
    // Creates every document in one write: all of them, or none when any fails.
    virtual std::vector<std::string> add_all(const std::string& collection, const std::vector<Json>& documents) = 0;
    // Adds each delta to its counter in the map field, all at once and atomically, and returns every named
    // counter's value after the write (a delta of 0 just reads it); none when the document does not exist.
    virtual std::optional<std::vector<long long>>
    increment(const std::string& collection, const std::string& id, const std::string& map_field,
              const std::vector<std::pair<std::string, long long>>& deltas) = 0;
    // Removes every document.
    virtual void clear() = 0;
};

Json timestamp_value(std::int64_t ms);

// A random 20-character id of the kind Firestore gives new documents.
std::string new_document_id();

// The instant of a timestamp value, if the value is one.
std::optional<std::int64_t> timestamp_ms(const Json& value);

// The fields with every timestamp value turned into its RFC 3339 text: the form replies carry.
Json plain_values(const Json& fields);
