#include "StartupTuning.h"

#include "AppStyle.h"

#include <QApplication>
#include <QFont>

#include <fontconfig/fontconfig.h>

#include <memory>

namespace {

// The interface's Chinese faces, in order of preference: the original's own
// (its Chinese name, 新細明體, is fontconfig's too), then the one Debian
// ships. Named outright: fontconfig's choice for Chinese may be a
// Simplified face.
constexpr const char* kInterfaceFaces[] = {"PMingLiU", "AR PL UMing TW"};

// Reads fontconfig's configuration and font caches and names the first of
// the interface's faces that is installed, or none. Given a list, Qt would
// look up each missing face and sort every installed font for its fallbacks
// before it settles on one.
std::string FirstInstalledFace()
{
    FcInit();
    const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> properties(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                                 FcObjectSetDestroy);
    for (const char* face : kInterfaceFaces) {
        const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(
            FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, face, nullptr), FcPatternDestroy);
        if (!pattern || !properties)
            continue;
        const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
            FcFontList(nullptr, pattern.get(), properties.get()), FcFontSetDestroy);
        if (fonts && fonts->nfont > 0)
            return face;
    }
    return {};
}

} // namespace

CStartupTuning::CStartupTuning()
{
    // fontconfig's configuration and caches take some 14 ms to read, which
    // the status bar's first text would otherwise wait for.
    m_interfaceFace = std::async(std::launch::async, FirstInstalledFace);
}

CStartupTuning::~CStartupTuning() = default;

void CStartupTuning::TuneApplication()
{
    QFont font = QApplication::font();
    if (const std::string face = m_interfaceFace.get(); !face.empty())
        font.setFamilies({QString::fromStdString(face)});
    // Unhinted: to hint the Ming face, FreeType's autohinter first measures
    // some fifty sample ideographs and walks its whole character map, which
    // costs 3 MB of the font's pages and milliseconds at start, and its thin
    // strokes look the same at menu sizes either way.
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);

    // The menu bar's overflow button would load every image format plug-in
    // for an icon that the game's menus, which always fit, never show.
    QApplication::setStyle(new CAppStyle(QApplication::style()));
}
