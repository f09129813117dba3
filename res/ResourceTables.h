#pragma once

#include <QString>
#include <Qt>

#include <map>
#include <optional>
#include <vector>

// The menu, accelerator, string, dialog and version tables of the resource
// set, as the program reads them from its embedded res/tables.
namespace tables {

struct MenuItem {
    bool separator = false;
    QString text; // "&" marks the mnemonic, "\t" starts the shortcut text
    int command = 0;
};

struct Menu {
    QString text;
    std::vector<MenuItem> items;
};

struct Accelerator {
    QKeyCombination keys; // exactly these modifiers, none more
    int command = 0;
};

struct DialogItem {
    QString kind; // "icon", "text" or "button"
    int id = 0;
    int x = 0, y = 0, width = 0, height = 0; // dialog units
    unsigned style = 0;
    QString text;
    int icon = 0;
};

struct DialogTemplate {
    int width = 0, height = 0; // dialog units
    QString caption;
    QString fontFamily;
    int fontPointSize = 0;
    std::vector<DialogItem> items;
};

struct VersionInfo {
    std::vector<std::pair<QString, QString>> strings; // in block order

    QString Value(const QString& name) const;
};

struct ResourceSet {
    std::vector<Menu> menus;
    std::vector<Accelerator> accelerators;
    std::map<int, QString> strings;
    DialogTemplate about;
    VersionInfo version;

    QString String(int id) const;
    // What the status bar shows for a command: its string up to "\n".
    QString Prompt(int command) const;
    // Field `index` (from 0) of the document string.
    QString DocumentField(int documentId, int index) const;
};

// Reads the embedded tables; on failure `error` says which and why.
std::optional<ResourceSet> Load(QString* error);

// The keys of an accelerator entry: its virtual-key code and flag bits.
std::optional<QKeyCombination> AcceleratorKeys(int virtualKey, int flags);

} // namespace tables
