#pragma once

#include <QtGlobal>

#include <optional>

// Tells a scanner typing into a text field from a person: characters that arrive at most
// 50 ms apart are a burst, which submits itself 100 ms after its last character.
class CodeBurst {
public:
    static constexpr qint64 kBurstGapMicros = 50'000;
    static constexpr int kSubmitDelayMs = 100;

    // A typed change at nowMicros; true when the submit timer should start.
    bool changed(bool fieldEmpty, qint64 nowMicros);
    // The field was cleared by the clear button: the next change starts afresh.
    void forget();
    [[nodiscard]] bool inBurst() const
    {
        return m_burst;
    }

private:
    std::optional<qint64> m_lastChangeMicros;
    bool m_burst = false;
};
