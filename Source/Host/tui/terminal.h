// The terminal that the dialogs are drawn on: /dev/tty through curses, whatever standard input
// and output are. While the screen is up, standard error is kept aside and written out after,
// so that nothing is printed over the screen.
#pragma once

#include "canvas.h"

#include <cstdio>
#include <memory>
#include <string>

namespace lahost::tui
{

struct Key
{
    enum Kind
    {
        Char,
        Tab,
        BackTab,
        Up,
        Down,
        PageUp,
        PageDown,
        Enter,
        Escape,
        Help,
        Backspace,
        Delete,
        Redraw,
        Closed, // the terminal is gone
        Other,
    };
    Kind kind = Other;
    char32_t ch = 0;
};

// A rectangle to keep in view when the terminal is smaller than the screen.
struct Spot
{
    int row = 0, column = 0, width = 1;
};

class Terminal
{
public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Finds the terminal; false with the reason when there is none to draw on. The screen
    // comes up at the first Show.
    bool Open(std::string& error);
    void Show(const Canvas& canvas, Spot focus);
    Key ReadKey();
    // What was written to standard error since the last call.
    std::string TakeErrorOutput();
    // Restores the terminal, then writes out what standard error received meanwhile.
    void End();

private:
    struct Screen;
    std::unique_ptr<Screen> m_screen;
    std::FILE* m_tty = nullptr;
    std::string m_terminalType;
};

} // namespace lahost::tui
