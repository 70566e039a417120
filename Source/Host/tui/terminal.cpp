/*
 * Draws a character canvas on the controlling terminal through curses and turns curses input into
 * Key values. Open only probes the terminal; the first Show switches the locale, starts capturing
 * standard error and brings curses up, and later calls redraw. ReadKey and TakeErrorOutput work
 * only while that screen exists, which a non-null m_screen tells. End undoes the set-up and leaves
 * m_tty open, so a later Show can bring the screen up again.
 */
#include "terminal.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

namespace lahost::tui
{
namespace
{
// Standard error goes to a temporary file while the screen is up: a file, not a pipe, so that
// a long message can never block the one thread that would read it.
class ErrorCapture
{
public:
    bool Start()
    {
        // Flushed first, so that text already buffered still goes to the old standard error and
        // not into the file.
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = m_file ? ::dup(STDERR_FILENO) : -1;
        if (m_saved < 0 || ::dup2(::fileno(m_file), STDERR_FILENO) < 0)
        {
            Close();
            return false;
        }
        return true;
    }

    // Returns only what came since the last call: after a first Take of 30 bytes, the next one
    // reads from offset 30.
    std::string Take()
    {
        std::fflush(stderr);
        std::string text = ReadFrom(m_taken);
        m_taken += static_cast<off_t>(text.size());
        return text;
    }

    void Stop()
    {
        if (m_saved < 0)
            return;
        // Buffered text has to reach the file before the descriptor is switched back. The whole
        // file is then replayed from offset 0, including what Take has already returned.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        std::string all = ReadFrom(0);
        // write may accept only part of the text, so the loop goes on from where it stopped and
        // gives up on an error.
        for (size_t done = 0; done < all.size();)
        {
            ssize_t n = ::write(STDERR_FILENO, all.data() + done, all.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        Close();
    }

private:
    std::string ReadFrom(off_t offset)
    {
        std::string text;
        char buf[4096];
        ssize_t n;
        // The file shares its offset with the redirected standard error. pread leaves that offset
        // alone, so later messages are still appended at the end.
        while (m_file && (n = ::pread(::fileno(m_file), buf, sizeof buf, offset)) > 0)
        {
            text.append(buf, static_cast<size_t>(n));
            offset += n;
        }
        return text;
    }

    void Close()
    {
        if (m_saved >= 0)
            ::close(m_saved);
        if (m_file)
            std::fclose(m_file);
        m_saved = -1;
        m_file = nullptr;
        m_taken = 0;
    }

    std::FILE* m_file = nullptr;
    int m_saved = -1;
    off_t m_taken = 0;
};

// The order matters: Show makes entry i into colour pair i + 1, and a cell's tint is used as the
// pair number. Tint 2 is thus black on green, and 0 is the terminal's own colours.
constexpr short kTintColours[] = {COLOR_RED,  COLOR_GREEN,   COLOR_YELLOW,
                                  COLOR_BLUE, COLOR_MAGENTA, COLOR_CYAN};

attr_t CursesAttributes(const Cell& cell)
{
    attr_t a = A_NORMAL;
    if (cell.attributes & kBold)
        a |= A_BOLD;
    if (cell.attributes & kDim)
        a |= A_DIM;
    if (cell.attributes & kReverse)
        a |= A_REVERSE;
    return a;
}

// The first corner that keeps [from, to) in a window of `size` over `total`, moving as little
// as it can from `corner`.
int Follow(int corner, int from, int to, int size, int total)
{
    // For example, with 24 rows over a canvas of 40, corner 0 and focus row 37, `to` is 38 and the
    // corner becomes 14. The clamp allows 0 to 16 here.
    if (size >= total)
        return 0;
    if (from < corner)
        corner = from;
    else if (to > corner + size)
        corner = to - size;
    return std::clamp(corner, 0, total - size);
}

Key Translate(int status, wint_t ch)
{
    // Function keys and characters share numbers, and only the status tells them apart: in ncurses
    // 259 is KEY_UP as a key code but the letter U+0103 as a character.
    if (status == KEY_CODE_YES)
    {
        switch (ch)
        {
        case KEY_BTAB:
            return {Key::BackTab};
        case KEY_UP:
            return {Key::Up};
        case KEY_DOWN:
            return {Key::Down};
        case KEY_PPAGE:
            return {Key::PageUp};
        case KEY_NPAGE:
            return {Key::PageDown};
        case KEY_ENTER:
            return {Key::Enter};
        case KEY_F(1):
            return {Key::Help};
        case KEY_BACKSPACE:
            return {Key::Backspace};
        case KEY_DC:
            return {Key::Delete};
        case KEY_RESIZE:
            return {Key::Redraw};
        default:
            return {Key::Other};
        }
    }
    switch (ch)
    {
    case L'\t':
        return {Key::Tab};
    case L'\r':
    case L'\n':
        return {Key::Enter};
    case 0x1B:
        return {Key::Escape};
    case 0x08:
    case 0x7F:
        return {Key::Backspace};
    default:
        return ch >= 0x20 ? Key{Key::Char, static_cast<char32_t>(ch)} : Key{Key::Other};
    }
}
} // namespace

// What exists only while the screen is up. The canvas corner, top and left, is kept between calls
// so that the view moves only when the focus would leave it.
struct Terminal::Screen
{
    SCREEN* screen = nullptr;
    ErrorCapture errors;
    std::string locale;
    bool colours = false;
    int top = 0, left = 0;
};

Terminal::Terminal() = default;

Terminal::~Terminal()
{
    // Curses still writes to m_tty while it shuts down, so the screen ends before the file is
    // closed.
    End();
    if (m_tty)
        std::fclose(m_tty);
}

bool Terminal::Open(std::string& error)
{
    const char* type = std::getenv("TERM");
    if (!type || !*type)
    {
        error = "TERM is not set";
        return false;
    }
    m_tty = std::fopen("/dev/tty", "r+");
    if (!m_tty)
    {
        error = std::string("/dev/tty: ") + std::strerror(errno);
        return false;
    }
    int status = 0;
    // Given a status pointer, setupterm returns its failure; with a null one it would print a
    // message and exit the process.
    bool known = setupterm(type, ::fileno(m_tty), &status) == OK;
    // A terminal that cannot place the cursor cannot show a dialog.
    const char* move = known ? tigetstr("cup") : nullptr;
    bool addressable = move && move != reinterpret_cast<const char*>(-1);
    // This entry served only the probe; newterm loads its own in Show.
    if (known)
        del_curterm(cur_term);
    if (!addressable)
    {
        error = std::string("terminal type \"") + type + "\" cannot show the dialogs";
        std::fclose(m_tty);
        m_tty = nullptr;
        return false;
    }
    m_terminalType = type;
    return true;
}

void Terminal::Show(const Canvas& canvas, Spot focus)
{
    if (!m_screen && m_tty)
    {
        auto s = std::make_unique<Screen>();
        // Copied into a string, because the next setlocale call may overwrite the buffer it
        // returns.
        s->locale = std::setlocale(LC_CTYPE, nullptr);
        // Curses takes its character encoding from the locale, so a UTF-8 one has to be in place
        // before newterm.
        std::setlocale(LC_CTYPE, "");
        if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") != 0)
            std::setlocale(LC_CTYPE, "C.UTF-8");
        s->errors.Start();
        s->screen = newterm(m_terminalType.c_str(), m_tty, m_tty);
        if (!s->screen)
        {
            // With m_tty closed and null, later calls do not try again, and ReadKey answers
            // Closed, which ends the caller's loop.
            s->errors.Stop();
            std::setlocale(LC_CTYPE, s->locale.c_str());
            std::fclose(m_tty);
            m_tty = nullptr;
            return;
        }
        set_term(s->screen);
        cbreak();
        noecho();
        nonl();
        keypad(stdscr, TRUE);
        intrflush(stdscr, FALSE);
        curs_set(0);
        // Milliseconds to wait after an Escape byte for the rest of a function key's sequence; the
        // long default would make the Escape key feel stuck.
        set_escdelay(25);
        if (has_colors() && start_color() == OK)
        {
            use_default_colors();
            for (size_t i = 0; i < std::size(kTintColours); ++i)
                init_pair(static_cast<short>(i + 1), COLOR_BLACK, kTintColours[i]);
            s->colours = true;
        }
        m_screen = std::move(s);
    }
    if (!m_screen)
        return;
    Screen& s = *m_screen;
    s.top = Follow(s.top, focus.row, focus.row + 1, LINES, canvas.Height());
    // Starts one column further left, so that the cell before the focused control stays in view
    // too. At column 0 this gives -1, which Follow clamps.
    s.left = Follow(s.left, focus.column - 1, focus.column + focus.width, COLS, canvas.Width());
    for (int r = 0; r < LINES; ++r)
    {
        for (int c = 0; c < COLS; ++c)
        {
            const Cell& cell = canvas.At(s.top + r, s.left + c);
            wchar_t text[2] = {static_cast<wchar_t>(cell.ch), L'\0'};
            cchar_t shown;
            short pair = s.colours ? static_cast<short>(cell.tint) : 0;
            setcchar(&shown, text, CursesAttributes(cell), pair, nullptr);
            mvadd_wch(r, c, &shown);
        }
    }
    refresh();
}

Key Terminal::ReadKey()
{
    if (!m_screen)
        return {Key::Closed};
    // A terminal that has gone away answers every read at once with an error.
    for (int failures = 0; failures < 20; ++failures)
    {
        wint_t ch = 0;
        int status = get_wch(&ch);
        if (status != ERR)
            return Translate(status, ch);
    }
    return {Key::Closed};
}

std::string Terminal::TakeErrorOutput()
{
    return m_screen ? m_screen->errors.Take() : std::string();
}

void Terminal::End()
{
    if (!m_screen)
        return;
    // The order matters: endwin gives the normal screen back before Stop writes the captured
    // messages, so they are not lost with the dialogs' screen.
    endwin();
    delscreen(m_screen->screen);
    m_screen->errors.Stop();
    std::setlocale(LC_CTYPE, m_screen->locale.c_str());
    m_screen.reset();
}

} // namespace lahost::tui
