#pragma once

#include <QString>

namespace firebase {

// A new document id as the SDKs make them: 20 random letters and digits.
QString newAutoId();

} // namespace firebase
