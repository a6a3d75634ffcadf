#include <algorithm>

#include "platform/sdl2/sdl_cover.h"

// The band is cut into strips of rows at the edges of its covering draws, so
// every covering draw spans each strip it meets in full; a strip is walked
// from its last draw to its first, collecting the columns already hidden.
namespace {

struct Span {
    int left, right;
};

std::vector<int> cuts;       // the strips' edges; capacities kept between bands
std::vector<Span> hidden;    // the strip's hidden columns: sorted, apart, not touching
std::vector<CoverPart> back; // one strip's parts, last draw first

// Adds the parts of [left, right) not yet hidden.
void addUnhidden(int draw, int left, int right, int top, int bottom) {
    for (const Span& h : hidden) {
        if (h.right <= left) continue;
        if (h.left >= right) break;
        if (h.left > left) back.push_back(CoverPart{draw, left, top, h.left, bottom});
        left = h.right;
        if (left >= right) return;
    }
    back.push_back(CoverPart{draw, left, top, right, bottom});
}

void hide(int left, int right) {
    auto first = std::find_if(hidden.begin(), hidden.end(),
                              [left](const Span& h) { return h.right >= left; });
    auto end = std::find_if(first, hidden.end(), [right](const Span& h) { return h.left > right; });
    if (first != end) {
        left = std::min(left, first->left);
        right = std::max(right, (end - 1)->right);
    }
    first = hidden.erase(first, end);
    hidden.insert(first, Span{left, right});
}

void stripParts(const std::vector<CoverDraw>& draws, int top, int bottom,
                std::vector<CoverPart>& parts) {
    hidden.clear();
    back.clear();
    for (int i = static_cast<int>(draws.size()) - 1; i >= 0; --i) {
        const CoverDraw& d = draws[i];
        int rowsTop = std::max(d.top, top), rowsBottom = std::min(d.bottom, bottom);
        if (rowsTop >= rowsBottom) continue;
        addUnhidden(i, d.left, d.right, rowsTop, rowsBottom);
        if (d.covers) hide(d.left, d.right); // spans the whole strip: the cuts see to it
    }
    parts.insert(parts.end(), back.rbegin(), back.rend());
}

void allParts(const std::vector<CoverDraw>& draws, int top, int bottom,
              std::vector<CoverPart>& parts) {
    for (int i = 0; i < static_cast<int>(draws.size()); ++i) {
        const CoverDraw& d = draws[i];
        int rowsTop = std::max(d.top, top), rowsBottom = std::min(d.bottom, bottom);
        if (rowsTop < rowsBottom)
            parts.push_back(CoverPart{i, d.left, rowsTop, d.right, rowsBottom});
    }
}

} // namespace

void coverVisibleParts(const std::vector<CoverDraw>& draws, int top, int bottom,
                       std::vector<CoverPart>& parts) {
    parts.clear();
    cuts.assign({top, bottom});
    for (const CoverDraw& d : draws) {
        if (!d.covers) continue;
        if (d.top > top && d.top < bottom) cuts.push_back(d.top);
        if (d.bottom > top && d.bottom < bottom) cuts.push_back(d.bottom);
    }
    bool anyCovers =
        std::any_of(draws.begin(), draws.end(), [](const CoverDraw& d) { return d.covers; });
    if (!anyCovers) { // nothing is hidden: every draw in full
        allParts(draws, top, bottom, parts);
        return;
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
        stripParts(draws, cuts[i], cuts[i + 1], parts);
}
