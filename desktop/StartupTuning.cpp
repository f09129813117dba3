#include "StartupTuning.h"

#include "AppStyle.h"

#include <QApplication>
#include <QFont>

#include <fontconfig/fontconfig.h>

#include <memory>
#include <system_error>

namespace {

// The interface's Chinese faces, in order of preference: the original's own
// (its Chinese name, 新細明體, is fontconfig's too), then the one Debian
// ships. Named outright: fontconfig's choice for Chinese may be a
// Simplified face.
constexpr const char* kInterfaceFaces[] = {"PMingLiU", "AR PL UMing TW"};

// Reads fontconfig's configuration and font caches and names the first of
// the interface's faces that is installed, or none. Given a list, Qt would
// look up each missing face and sort every installed font for its fallbacks
// before it settles on one: naming the one face brings the first frame 2 to
// 6 ms sooner and saves 0.3 to 1.1 ms of CPU (tools/measure-startup, three
// runs of 101 to 121 rounds against the same build listing both faces).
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
    // fontconfig's configuration and caches take some 4.4 ms of CPU to read,
    // 3.6 of them parsing its XML, which the status bar's first text would
    // otherwise wait for. Read beside Qt's own start-up, the first frame
    // comes 2 to 6 ms sooner, for 0.2 to 2 ms more CPU (tools/measure-startup,
    // four runs of 101 to 301 rounds against the same build reading them in
    // TuneApplication).
    // Without a thread to be had, Qt reads them itself when it needs them.
    try {
        m_interfaceFace = std::async(std::launch::async, FirstInstalledFace);
    } catch (const std::system_error&) {
    }
}

CStartupTuning::~CStartupTuning() = default;

// The face the look-ahead found, or none where it could not run or failed:
// Qt then chooses the interface's face itself.
std::string CStartupTuning::InterfaceFace()
{
    if (!m_interfaceFace.valid())
        return {};
    try {
        return m_interfaceFace.get();
    } catch (const std::exception&) {
        return {};
    }
}

void CStartupTuning::TuneApplication()
{
    QFont font = QApplication::font();
    if (const std::string face = InterfaceFace(); !face.empty())
        font.setFamilies({QString::fromStdString(face)});
    // Unhinted: to hint the Ming face, FreeType's autohinter first measures
    // some fifty sample ideographs and walks its whole character map, which
    // keeps 3.1 MB more of the font resident (5 s after the first frame),
    // costs 2.6 to 3.4 ms of CPU and brings the first frame 2 to 3 ms later
    // (tools/measure-startup, against the same build hinting); its thin
    // strokes look the same at menu sizes either way.
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);

    // The menu bar's overflow button would load every image format plug-in
    // for an icon that the game's menus, which always fit, never show: 2.4 to
    // 3.2 ms of CPU, the first frame 3 to 4 ms later and 0.7 MB more resident
    // (tools/measure-startup, against the same build with Qt's own style).
    QApplication::setStyle(new CAppStyle(QApplication::style()));
}
