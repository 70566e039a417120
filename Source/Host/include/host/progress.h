// A progress bar on standard error, drawn only when it is a terminal (or when forced), so that
// pipes and logs see nothing of it.
#pragma once

#include "host/host.h"

#include <cstdint>
#include <string>

namespace lahost
{

class ProgressBar
{
public:
    explicit ProgressBar(HostOptions::Progress mode, std::FILE* stream = stderr);
    ~ProgressBar();

    void Begin(std::string text, int64_t minimum, int64_t maximum);
    void Set(int64_t position);
    void End();
    bool Active() const { return m_active; }
    // Wipes a drawn bar so that a message can take the line; the next Set draws it again.
    void Interrupt();
    bool Enabled() const { return m_enabled; }

private:
    void Draw();

    std::FILE* m_stream;
    bool m_enabled;
    bool m_active = false;
    std::string m_text;
    int64_t m_minimum = 0;
    int64_t m_maximum = 0;
    int64_t m_position = 0;
    int m_drawn = -1; // the percentage last drawn: redraws only when it changes
};

} // namespace lahost
