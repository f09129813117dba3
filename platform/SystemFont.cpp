/*
 * Cuts a glyph strip into cells by the marks in its top row, then measures and draws text from
 * those cells. Width and Draw both look characters up through CellOf, so a character without a
 * cell takes no room in either.
 */
#include "SystemFont.h"

#include "res/ResourceIds.h"

#include <algorithm>

namespace {

// The mask drops the top byte, so black counts as ink whatever that byte holds.
bool IsInk(Pixel pixel)
{
    return (pixel & 0x00FFFFFFu) == 0;
}

} // namespace

std::unique_ptr<const CSystemFont> CSystemFont::Load(int id)
{
    auto font = std::unique_ptr<CSystemFont>(new CSystemFont);
    if (!font->m_glyphs.LoadBitmap(id) || font->m_glyphs.Height() < 2)
        return font;
    const CBitmap& strip = font->m_glyphs;
    std::size_t cell = 0;
    for (int x = 0; x < strip.Width(); ++x) {
        if (!IsInk(strip.At(x, 0)))
            continue;
        // A mark too many pushes the count past the array's size, so the check after the loop
        // rejects the strip and nothing is written beyond m_cells.
        if (cell == font->m_cells.size()) {
            cell = font->m_cells.size() + 1;
            break;
        }
        font->m_cells[cell++].left = x;
    }
    // A strip that does not mark one cell a character draws nothing.
    if (cell != font->m_cells.size() || font->m_cells[0].left != 0) {
        font->m_glyphs.DeleteObject();
        return font;
    }
    for (std::size_t i = 0; i < font->m_cells.size(); ++i) {
        // A cell ends where the next begins, the last at the strip's edge: marks at 0 and 8 give
        // the first an advance of 8.
        const int end = i + 1 < font->m_cells.size() ? font->m_cells[i + 1].left : strip.Width();
        font->m_cells[i].advance = end - font->m_cells[i].left;
    }
    return font;
}

const CSystemFont& CSystemFont::Default()
{
    static const std::unique_ptr<const CSystemFont> font = Load(IDB_SYSTEM_FONT);
    return *font;
}

const CSystemFont::Cell* CSystemFont::CellOf(char character) const
{
    const std::size_t index = kCharacters.find(character);
    if (index == std::string_view::npos || m_glyphs.IsEmpty())
        return nullptr;
    return &m_cells[index];
}

int CSystemFont::Width(std::string_view text) const
{
    int width = 0;
    for (const char character : text)
        if (const Cell* cell = CellOf(character))
            width += cell->advance;
    return width;
}

void CSystemFont::Draw(CBitmap& target, CPoint topLeft, std::string_view text, bool opaque) const
{
    const int height = Height();
    const int top = std::max(0, -topLeft.y);
    const int bottom = std::min(height, target.Height() - topLeft.y);
    int penX = topLeft.x;
    for (const char character : text) {
        const Cell* cell = CellOf(character);
        if (!cell)
            continue;
        // The columns of this cell that land inside the target.
        const int first = std::max(0, -penX);
        // With penX at -3 and an advance of 8, columns 3 to 7 are drawn.
        const int last = std::min(cell->advance, target.Width() - penX);
        for (int y = top; y < bottom && first < last; ++y) {
            // Strip row 0 holds the marks, so glyph row y is strip row y + 1.
            const Pixel* glyph = m_glyphs.Row(y + 1) + cell->left;
            Pixel* row = target.MutableRow(topLeft.y + y) + penX;
            for (int x = first; x < last; ++x) {
                if (IsInk(glyph[x]))
                    row[x] = kBlack;
                else if (opaque)
                    row[x] = kWhite;
            }
        }
        // The pen moves even past a wholly clipped cell, so later characters keep their places.
        penX += cell->advance;
    }
}
