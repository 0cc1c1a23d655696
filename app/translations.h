#pragma once

#include <QString>

class QCoreApplication;

namespace app {

// The languages the windows speak. Chinese is the language their texts are written in; English
// comes from the project's translation.
enum class Language { Chinese, English };

// The operator's choice as remembered for every program of the project (the shared settings'
// "language" key); Chinese when none was made, whatever the system's locale says.
Language ChosenLanguage();

// Puts the windows and the toolkit's own texts (buttons of message boxes, menus of text boxes) in
// the language: removes the translators installed before, installs the new ones. Every widget then
// gets a LanguageChange event and says its texts anew. Nothing is remembered.
void UseLanguage(QCoreApplication& app, Language language);

// The language chosen, used at once and remembered for the next start of any of the programs.
void ChooseLanguage(QCoreApplication& app, Language language);

// At a program's start: the chosen language, used. In Chinese nothing of the project's is loaded.
void UseChosenLanguage(QCoreApplication& app);

// For a program whose own words stay English (vt28c71): the reports it writes follow the language
// chosen, nothing else does. In English the project's catalogue is installed; in Chinese, the
// language the reports are written in, nothing is.
void UseChosenLanguageForReports(QCoreApplication& app);

// The language the translators installed now give (Chinese before any was installed).
Language LanguageInUse(const QCoreApplication& app);

} // namespace app
