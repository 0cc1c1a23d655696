#include "app/languagemenu.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenu>

#include "app/translations.h"

namespace app {

QMenu* LanguageMenu(QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("语言 / Language"), parent);
    menu->setObjectName(QStringLiteral("mnuLanguage"));
    menu->menuAction()->setObjectName(QStringLiteral("actLanguage"));
    auto* group = new QActionGroup(menu);
    // Each language is named in its own words, whichever is in use.
    const std::pair<Language, QString> languages[] = {
        {Language::Chinese, QStringLiteral("中文")},
        {Language::English, QStringLiteral("English")},
    };
    for (const auto& [language, name] : languages) {
        QAction* action = menu->addAction(name);
        action->setObjectName(language == Language::English ? QStringLiteral("actEnglish")
                                                            : QStringLiteral("actChinese"));
        action->setCheckable(true);
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, menu, [language] {
            if (LanguageInUse(*qApp) != language)
                ChooseLanguage(*qApp, language);
        });
    }
    // Another window may have changed the language since: the check follows the one in use.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [group] {
        const QList<QAction*> actions = group->actions();
        actions.at(LanguageInUse(*qApp) == Language::English ? 1 : 0)->setChecked(true);
    });
    return menu;
}

} // namespace app
