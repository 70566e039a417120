/*
 * Holds a grid of styled characters in one row-major vector and lets drawing code write without
 * checking edges: writes go through CellAt, which gives null outside the grid, and reads outside
 * it get a blank. Text is drawn as UTF-32 so that each element takes one cell; ToU32 brings UTF-16
 * into that form, and ToUtf8 turns a finished row into bytes for Line.
 */
#include "canvas.h"

#include <platform/unicode.h>

namespace lahost::tui
{

Canvas::Canvas(int width, int height)
    : m_width(width), m_height(height), m_cells(static_cast<size_t>(width) * static_cast<size_t>(height))
{
}

bool Canvas::Inside(int row, int column) const
{
    return row >= 0 && row < m_height && column >= 0 && column < m_width;
}

// Rows lie one after another: with a width of 80, row 2 column 5 is cell 165. Callers check Inside
// first, since a column past the edge would land in the next row.
size_t Canvas::Index(int row, int column) const
{
    return static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(column);
}

Cell* Canvas::CellAt(int row, int column)
{
    return Inside(row, column) ? &m_cells[Index(row, column)] : nullptr;
}

const Cell& Canvas::At(int row, int column) const
{
    static const Cell kOutside;
    return Inside(row, column) ? m_cells[Index(row, column)] : kOutside;
}

// Replaces the whole cell, tint and attributes too. Text put at column -1 loses its first
// character and shows the rest.
void Canvas::Put(int row, int column, std::u32string_view text, uint8_t attributes, Tint tint)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (Cell* c = CellAt(row, column + static_cast<int>(i)))
            *c = {text[i], attributes, tint};
    }
}

void Canvas::AddAttributes(int row, int column, int width, uint8_t attributes)
{
    for (int i = 0; i < width; ++i)
    {
        if (Cell* c = CellAt(row, column + i))
            c->attributes |= attributes;
    }
}

void Canvas::Clear(int row, int column, int width, int height)
{
    for (int r = row; r < row + height; ++r)
    {
        for (int i = 0; i < width; ++i)
        {
            if (Cell* c = CellAt(r, column + i))
                *c = Cell();
        }
    }
}

void Canvas::Frame(int row, int column, int width, int height, std::u32string_view caption,
                   uint8_t attributes)
{
    if (width < 2 || height < 2)
        return;
    std::u32string edge(static_cast<size_t>(width), U'-');
    edge.front() = edge.back() = U'+';
    Put(row, column, edge, attributes);
    Put(row + height - 1, column, edge, attributes);
    for (int r = row + 1; r < row + height - 1; ++r)
    {
        Put(r, column, U"|", attributes);
        Put(r, column + width - 1, U"|", attributes);
    }
    if (!caption.empty() && width > 6)
    {
        // Corners, dashes and blanks take six columns: a width of 10 shows 4 characters of
        // caption, and the title fills columns 2 to 7 of the edge.
        std::u32string title =
            U" " + std::u32string(caption.substr(0, static_cast<size_t>(width - 6))) + U" ";
        Put(row, column + 2, title, attributes);
    }
}

std::string Canvas::Line(int row) const
{
    std::u32string text;
    for (int c = 0; c < m_width; ++c)
        text += At(row, c).ch;
    size_t end = text.find_last_not_of(U' ');
    text.resize(end == std::u32string::npos ? 0 : end + 1);
    return ToUtf8(text);
}

std::u32string ToU32(std::u16string_view text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t c = text[i];
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and ++i steps over the second half.
        // A half without its partner becomes U+FFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        out += c;
    }
    return out;
}

std::string ToUtf8(std::u32string_view text)
{
    std::u16string wide;
    for (char32_t c : text)
    {
        if (c >= 0x10000)
        {
            wide += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            wide += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
            wide += static_cast<char16_t>(c);
    }
    return Utf16ToUtf8(wide);
}

} // namespace lahost::tui
