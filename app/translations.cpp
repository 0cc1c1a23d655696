#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

namespace app {

namespace {

// The translators this code installed carry this name, so that the next change finds and removes
// them wherever it runs: the programs and the record window's module all call it.
const QString TranslatorName = QStringLiteral("vt28c71-language");
const QString LanguageKey = QStringLiteral("language");

QSettings Store() {
    return QSettings(QStringLiteral("vt28c71"), QStringLiteral("vt28c71"));
}

QString Code(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("zh_CN");
}

void Install(QCoreApplication& app, const QString& file, const QString& folder) {
    auto* translator = new QTranslator(&app);
    translator->setObjectName(TranslatorName);
    // Without the catalogue (Qt's own are a separate package) those texts stay as they are written.
    if (!translator->load(file, folder)) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}

} // namespace

Language ChosenLanguage() {
    return Store().value(LanguageKey).toString() == Code(Language::English) ? Language::English
                                                                            : Language::Chinese;
}

void UseLanguage(QCoreApplication& app, Language language) {
    for (QTranslator* old : app.findChildren<QTranslator*>(TranslatorName, Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (language == Language::English) {
        // The windows' texts are written in Chinese: English is the project's translation, built into
        // this library; the toolkit's own texts are English without one, qtbase_en settles plurals.
        Install(app, QStringLiteral("vt28c71_en"), QStringLiteral(":/i18n"));
        Install(app, QStringLiteral("qtbase_en"), qtFolder);
    } else {
        Install(app, QStringLiteral("qtbase_zh_CN"), qtFolder);
    }
    app.setProperty("vt28c71Language", Code(language));
}

void ChooseLanguage(QCoreApplication& app, Language language) {
    Store().setValue(LanguageKey, Code(language));
    UseLanguage(app, language);
}

void UseChosenLanguage(QCoreApplication& app) {
    UseLanguage(app, ChosenLanguage());
}

void UseChosenLanguageForReports(QCoreApplication& app) {
    if (ChosenLanguage() == Language::English)
        Install(app, QStringLiteral("vt28c71_en"), QStringLiteral(":/i18n"));
}

Language LanguageInUse(const QCoreApplication& app) {
    return app.property("vt28c71Language").toString() == Code(Language::English) ? Language::English
                                                                                 : Language::Chinese;
}

} // namespace app
