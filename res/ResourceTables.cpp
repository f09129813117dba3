/*
 * Turns five embedded JSON tables into one ResourceSet and answers lookups on it. Load reads all
 * the tables through ReadTable before converting any, then passes the menu and dialog to their own
 * readers and each accelerator through AcceleratorKeys. A missing or unparsable table, or an
 * unknown key, fails the whole load, while absent fields inside a table fall back to Qt's
 * defaults: zero, false or empty text.
 */
#include "ResourceTables.h"

#include "EmbeddedFiles.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tables {
namespace {

// These flag bits and the key codes below have the values of the Win32 headers, which the
// accelerator table uses.
constexpr int FSHIFT = 0x04;
constexpr int FCONTROL = 0x08;
constexpr int FALT = 0x10;

constexpr int VK_BACK = 0x08;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_F1 = 0x70;
constexpr int VK_F12 = 0x7B;

// Writes `error` only on failure, so a successful read leaves an earlier message alone.
std::optional<QJsonObject> ReadTable(const QString& name, QString* error)
{
    const auto bytes = resources::FindEmbedded(("tables/" + name).toStdString());
    if (!bytes) {
        *error = QStringLiteral("the resource table %1 is missing").arg(name);
        return std::nullopt;
    }
    QJsonParseError parseError;
    // fromRawData wraps the embedded bytes without copying them; they outlive the parse because
    // they are part of the program.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())), &parseError);
    // A document whose root is an array is refused here too, not only text that fails to parse.
    if (!document.isObject()) {
        *error = QStringLiteral("the resource table %1 is damaged: %2").arg(name, parseError.errorString());
        return std::nullopt;
    }
    return document.object();
}

// Keeps menus and items in table order. A menu without an "items" array comes out empty rather
// than failing.
std::vector<Menu> ReadMenus(const QJsonObject& table)
{
    std::vector<Menu> menus;
    for (const QJsonValue menuValue : table[u"menus"].toArray()) {
        const QJsonObject menuObject = menuValue.toObject();
        Menu menu{menuObject[u"text"].toString(), {}};
        for (const QJsonValue itemValue : menuObject[u"items"].toArray()) {
            const QJsonObject item = itemValue.toObject();
            menu.items.push_back(
                MenuItem{item[u"separator"].toBool(), item[u"text"].toString(), item[u"command"].toInt()});
        }
        menus.push_back(std::move(menu));
    }
    return menus;
}

DialogTemplate ReadDialog(const QJsonObject& table)
{
    DialogTemplate dialog;
    dialog.width = table[u"width"].toInt();
    dialog.height = table[u"height"].toInt();
    dialog.caption = table[u"caption"].toString();
    dialog.fontFamily = table[u"font"][u"family"].toString();
    dialog.fontPointSize = table[u"font"][u"pointSize"].toInt();
    for (const QJsonValue value : table[u"items"].toArray()) {
        const QJsonObject item = value.toObject();
        // The style is stored as hexadecimal text, so "10" becomes 16; text that is not
        // hexadecimal gives 0.
        dialog.items.push_back(DialogItem{item[u"kind"].toString(), item[u"id"].toInt(), item[u"x"].toInt(),
                                          item[u"y"].toInt(), item[u"width"].toInt(), item[u"height"].toInt(),
                                          item[u"style"].toString().toUInt(nullptr, 16), item[u"text"].toString(),
                                          item[u"icon"].toInt()});
    }
    return dialog;
}

} // namespace

// Returns the first match in block order, or an empty string when the name is absent.
QString VersionInfo::Value(const QString& name) const
{
    for (const auto& [key, value] : strings)
        if (key == name)
            return value;
    return {};
}

QString ResourceSet::String(int id) const
{
    // find leaves the map unchanged for an unknown id, where operator[] would insert an entry and
    // could not be used in a const method.
    const auto found = strings.find(id);
    return found == strings.end() ? QString() : found->second;
}

// "Open a file\nOpen" gives "Open a file"; a string without a line break is returned whole.
QString ResourceSet::Prompt(int command) const
{
    return String(command).section(QLatin1Char('\n'), 0, 0);
}

// For "A\nB\nC", index 1 gives "B" and index 3, past the last field, gives an empty string.
QString ResourceSet::DocumentField(int documentId, int index) const
{
    return String(documentId).section(QLatin1Char('\n'), index, index);
}

// Key code 0x74 with flags 0x0C gives F5 with Shift and Control: 0x74 - 0x70 is 4, counted on from
// Qt's F1. Flag bits other than the three tested are ignored, and a key outside the handled ranges
// gives nothing.
std::optional<QKeyCombination> AcceleratorKeys(int virtualKey, int flags)
{
    int key = 0;
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        key = virtualKey; // Qt's letter and digit keys share these codes
    else if (virtualKey >= VK_F1 && virtualKey <= VK_F12)
        key = Qt::Key_F1 + (virtualKey - VK_F1);
    else if (virtualKey == VK_BACK)
        key = Qt::Key_Backspace;
    else if (virtualKey == VK_INSERT)
        key = Qt::Key_Insert;
    else if (virtualKey == VK_DELETE)
        key = Qt::Key_Delete;
    else
        return std::nullopt;
    Qt::KeyboardModifiers modifiers;
    if (flags & FSHIFT)
        modifiers |= Qt::ShiftModifier;
    if (flags & FCONTROL)
        modifiers |= Qt::ControlModifier;
    if (flags & FALT)
        modifiers |= Qt::AltModifier;
    return QKeyCombination(modifiers, Qt::Key(key));
}

std::optional<ResourceSet> Load(QString* error)
{
    // Each table is read only if the one before it was, so `error` keeps the first failure and a
    // present `version` proves that all five are present.
    const auto menu = ReadTable(QStringLiteral("menu.json"), error);
    const auto accelerators = menu ? ReadTable(QStringLiteral("accelerators.json"), error) : std::nullopt;
    const auto strings = accelerators ? ReadTable(QStringLiteral("strings.json"), error) : std::nullopt;
    const auto about = strings ? ReadTable(QStringLiteral("about.json"), error) : std::nullopt;
    const auto version = about ? ReadTable(QStringLiteral("version.json"), error) : std::nullopt;
    if (!version)
        return std::nullopt;

    ResourceSet set;
    set.menus = ReadMenus(*menu);
    for (const QJsonValue value : (*accelerators)[u"entries"].toArray()) {
        const QJsonObject entry = value.toObject();
        const auto keys = AcceleratorKeys(entry[u"virtualKey"].toInt(), entry[u"flags"].toInt());
        // One unknown key rejects the whole set instead of silently dropping a shortcut.
        if (!keys) {
            *error = QStringLiteral("the accelerator table names an unknown key %1").arg(entry[u"virtualKey"].toInt());
            return std::nullopt;
        }
        set.accelerators.push_back(Accelerator{*keys, entry[u"command"].toInt()});
    }
    // When an id occurs twice, the later text replaces the earlier one.
    for (const QJsonValue value : (*strings)[u"strings"].toArray())
        set.strings[value[u"id"].toInt()] = value[u"text"].toString();
    set.about = ReadDialog(*about);
    // Repeated names are all kept here, and Value then finds the first.
    for (const QJsonValue value : (*version)[u"strings"].toArray())
        set.version.strings.emplace_back(value[u"name"].toString(), value[u"value"].toString());
    return set;
}

} // namespace tables
