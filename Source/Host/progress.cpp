/*
 * Draws a one-line percentage bar on a stream and redraws it in place after a carriage return.
 * Begin opens a range, Set moves within it, and End or the destructor wipes the line. m_drawn
 * carries the percentage on screen, or -1 for none, and so decides both whether a redraw is needed
 * and whether there is anything to wipe.
 */
#include "host/progress.h"

#include <unistd.h>

namespace lahost
{

ProgressBar::ProgressBar(HostOptions::Progress mode, std::FILE* stream)
    : m_stream(stream), m_enabled(mode == HostOptions::Progress::Always ||
                                  (mode == HostOptions::Progress::Auto && isatty(fileno(stream))))
{
}

ProgressBar::~ProgressBar()
{
    End();
}

void ProgressBar::Begin(std::string text, int64_t minimum, int64_t maximum)
{
    End();
    m_text = std::move(text);
    m_minimum = minimum;
    m_maximum = maximum;
    m_position = minimum;
    m_active = true;
    m_drawn = -1;
    Draw();
}

void ProgressBar::Set(int64_t position)
{
    if (!m_active)
        return;
    m_position = position;
    Draw();
}

void ProgressBar::End()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_enabled && m_drawn >= 0)
    {
        // Wipe the bar so the next line starts clean.
        std::fprintf(m_stream, "\r%*s\r", static_cast<int>(m_text.size() + 20), "");
        std::fflush(m_stream);
    }
}

void ProgressBar::Interrupt()
{
    if (m_active && m_enabled && m_drawn >= 0)
    {
        std::fprintf(m_stream, "\r%*s\r", static_cast<int>(m_text.size() + 20), "");
        // With no percentage on record, the next Set draws the bar again even at an unchanged
        // value.
        m_drawn = -1;
    }
}

void ProgressBar::Draw()
{
    if (!m_enabled)
        return;
    int64_t span = m_maximum - m_minimum;
    int64_t done = m_position - m_minimum;
    int percent = 100;
    // An empty or reversed range counts as complete. From 50 to 250, position 100 gives 50 * 100 /
    // 200 = 25 percent, and so two filled cells of ten.
    if (span > 0)
        percent = done <= 0 ? 0 : done >= span ? 100 : static_cast<int>(done * 100 / span);
    if (percent == m_drawn)
        return;
    m_drawn = percent;
    constexpr int kWidth = 10;
    char bar[kWidth + 1];
    int filled = percent * kWidth / 100;
    for (int i = 0; i < kWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = 0;
    std::fprintf(m_stream, "\r%s [%s] %3d%%", m_text.c_str(), bar, percent);
    std::fflush(m_stream);
}

} // namespace lahost
