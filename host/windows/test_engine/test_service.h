#pragma once

#include <string>

// The Wine build has no Qt. A plug-in's service here is this stand-in, which names the
// registration entry that made it, so the record shows which entry published under which name.
class QObject {
public:
    explicit QObject(std::string madeBy) : m_madeBy(std::move(madeBy)) { }
    const std::string& madeBy() const
    {
        return m_madeBy;
    }

private:
    std::string m_madeBy;
};
