#pragma once

#include "firebase/query.h"
#include "firebase/result.h"
#include "firebase/watch_state.h"

namespace firebase {

// The Listen targets of a query and of one document in the project's default database.
Result<WatchTarget> queryTarget(const QString& projectId, const Query& query);
Result<WatchTarget> documentTarget(const QString& projectId, const QString& documentPath);

} // namespace firebase
