// A screen's worth of character cells, drawn first and put on the terminal after, so that what
// is drawn can be checked without a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lahost::tui
{

enum Attribute : uint8_t
{
    kBold = 1,
    kDim = 2,
    kReverse = 4,
};

// A field's background colour that its page chose, as the nearest terminal colour.
enum class Tint : uint8_t
{
    None,
    Red,
    Green,
    Yellow,
    Blue,
    Magenta,
    Cyan,
};

struct Cell
{
    char32_t ch = U' ';
    uint8_t attributes = 0;
    Tint tint = Tint::None;
};

class Canvas
{
public:
    Canvas(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const Cell& At(int row, int column) const;

    // Everything is clipped at the edges.
    void Put(int row, int column, std::u32string_view text, uint8_t attributes = 0, Tint tint = Tint::None);
    void AddAttributes(int row, int column, int width, uint8_t attributes);
    void Clear(int row, int column, int width, int height);
    // A frame of '+', '-' and '|' with a caption in its top edge.
    void Frame(int row, int column, int width, int height, std::u32string_view caption,
               uint8_t attributes = 0);

    // One row as UTF-8 text, trailing blanks dropped.
    std::string Line(int row) const;

private:
    bool Inside(int row, int column) const;
    size_t Index(int row, int column) const;
    Cell* CellAt(int row, int column);

    int m_width, m_height;
    std::vector<Cell> m_cells;
};

std::u32string ToU32(std::u16string_view text);
std::string ToUtf8(std::u32string_view text);

} // namespace lahost::tui
