#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ui {

enum class ControlKind {
    Frame,        // group box with a caption
    Label,        // caption text; opaque with the window background unless Transparent
    TextBox,      // single-line text box
    MultiLineBox, // multi-line text box, wrapped at its width, no scroll bars
    DropDown,     // drop-down combination box: editable text field and a list
    Button,
    Picture, // picture container without border
    Image,   // one picture of the status lamp
    Line,    // one-pixel line; its four numbers are the two end points
};

enum ControlFlag : unsigned {
    NoFlags = 0,
    Centred = 1u << 0,         // text centred horizontally
    Transparent = 1u << 1,     // label that draws only its text
    BlackText = 1u << 2,       // text colour (0, 0, 0)
    RedArial = 1u << 3,        // text colour (255, 0, 0), Arial 10.5 pt regular
    HalfWidthBlanks = 1u << 4, // blanks half as wide as a Chinese character, as the caption was
                               // laid out for: the text boxes in front stand in its blanks
};

// One control of the window. Places are in twips relative to the parent; for a line, left/top is
// its first end point and width/height its second.
struct ControlEntry {
    const char* name; // object name, as the controller and the tests know it
    ControlKind kind;
    const char* parent; // "" for the window's client area
    int left;
    int top;
    int width;
    int height;
    const char* text; // caption or initial text (UTF-8)
    unsigned flags;
};

// The entries a drop-down list holds when the window is created.
struct ListEntry {
    const char* name;
    QStringList items;
};

// Every control in creation order: parents before their children, and a label before the text
// box that overlaps it, so the text box lies in front.
const QList<ControlEntry>& ControlTable();
const QList<ListEntry>& ListTable();

// The client area, in twips.
constexpr int ClientWidthTwips = 9105;
constexpr int ClientHeightTwips = 5565;

// The tab order; the first control has the focus when the window opens.
const QStringList& TabOrder();

} // namespace ui
