#pragma once

class QMenu;
class QWidget;

namespace app {

// "语言 / Language", the same in either language so that anyone finds it, with 中文 and English:
// the one in use is checked; choosing one puts every open window in it at once and remembers it
// for every program of the project.
QMenu* LanguageMenu(QWidget* parent);

} // namespace app
