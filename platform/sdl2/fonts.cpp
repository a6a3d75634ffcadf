/*
 * Keeps open SDL_ttf fonts under the callers' numbers. Loading asks fontconfig for the file that
 * best matches a face name, opens it and replaces what the number held. A lookup of an unknown
 * number falls back to a default face, opened on first need and kept in the same map. A font
 * pointer handed out is good until its number is loaded again or the fonts are released.
 */
#include "platform/fonts.h"

#include "platform/posix/release.h"
#include "platform/sdl2/sdl_fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <map>

// Points are taken as pixels (72 dots per inch): font 0, "Arial" at 12 points,
// then fits the overlay's 15-pixel line spacing as on the original display.
namespace {
// Negative, so fontLoad, which refuses negative numbers, cannot replace it.
constexpr int defaultFont = -1; // the face used for numbers that name no font
constexpr int defaultPoints = 12;
const char* const defaultFace = "sans-serif";

struct Font {
    TTF_Font* ttf = nullptr;
    std::string family;
};
std::map<int, Font> fonts;
const std::string noFamily;

// The file and family fontconfig picks for a face name; false when none.
bool resolveFace(const std::string& face, std::string& file, std::string& family) {
    if (!FcInit()) return false;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.c_str()));
    if (!pattern) return false;
    // FcFontMatch needs both substitutions done on the pattern first.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    FcChar8* name = nullptr;
    // The strings belong to the match, so they are copied before it is destroyed. A missing family
    // name leaves the family empty and is no failure.
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (found) file = reinterpret_cast<const char*>(path);
    if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
        family = reinterpret_cast<const char*>(name);
    FcPatternDestroy(match);
    return found;
}

bool openFont(int font, const std::string& face, int points) {
    if (!TTF_WasInit() && TTF_Init() != 0) return false;
    processOnExit(sdlFontsRelease);
    std::string file, family;
    if (!resolveFace(face, file, family)) return false;
    TTF_Font* ttf = TTF_OpenFont(file.c_str(), points);
    if (!ttf) return false;
    // Reached only with the new face open: a failed load leaves the number's earlier font in
    // place.
    Font& slot = fonts[font];
    if (slot.ttf) TTF_CloseFont(slot.ttf);
    slot.ttf = ttf;
    slot.family = family;
    return true;
}

const Font* findFont(int font) {
    auto it = fonts.find(font);
    return it == fonts.end() ? nullptr : &it->second;
}

const Font* fontOrDefault(int font) {
    if (const Font* f = findFont(font)) return f;
    // A failed open stores nothing, so the result is null and the next lookup tries again.
    if (!findFont(defaultFont)) openFont(defaultFont, defaultFace, defaultPoints);
    return findFont(defaultFont);
}
} // namespace

bool fontLoad(int font, const std::string& face, int points) {
    if (font < 0 || points <= 0) return false;
    if (openFont(font, face, points)) return true;
    std::fprintf(stderr, "font: cannot load '%s' at %d points: %s\n", face.c_str(), points,
                 TTF_GetError());
    return false;
}

bool fontExists(int font) {
    // The fallback does not count: with 7 never loaded this is false, though sdlFont(7) may still
    // give the default face.
    return font >= 0 && findFont(font) != nullptr;
}

TTF_Font* sdlFont(int font) {
    const Font* f = fontOrDefault(font);
    return f ? f->ttf : nullptr;
}

const std::string& sdlFontFamily(int font) {
    const Font* f = fontOrDefault(font);
    return f ? f->family : noFamily;
}

void sdlFontsRelease() {
    for (auto& [number, font] : fonts)
        if (font.ttf) TTF_CloseFont(font.ttf);
    // Emptied before SDL_ttf shuts down, so no closed font can be found; a later load initialises
    // it again.
    fonts.clear();
    if (TTF_WasInit()) TTF_Quit();
}
