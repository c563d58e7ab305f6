#pragma once

#include "json_fields.h"

// Fields as the actions hold them (plain JSON, timestamps as {"$timestamp": "<RFC 3339>"}) and as Firestore's
// REST API carries them (typed values: integers as text, doubles, timestamps, maps, arrays).

// A plain JSON object of fields as the value of a REST document's "fields".
Json typed_fields(const Json& fields);

// The "fields" of a REST document (possibly missing, for an empty document) as a plain JSON object.
Json plain_fields(const Json& typed);

// One value in Firestore's typed form.
Json typed_value(const Json& value);
