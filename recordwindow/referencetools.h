#pragma once

#include <functional>
#include <optional>
#include <variant>

#include <QCoreApplication>
#include <QObject>
#include <QStringList>

#include "analysis/referencefile.h"

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace recordwindow {

class ComparisonView;
class TrendView;

// A reference instrument's file added to a run ("添加参比…"): its readings drawn on the trend, and
// "对比…" opening the comparison of the run's record files against it.
class ReferenceTools : public QObject {
    Q_DECLARE_TR_FUNCTIONS(ReferenceTools)

public:
    // recordFiles: the run's record files, or the reason there are none yet; message: where to say
    // how it went.
    using RecordFiles = std::function<std::variant<QStringList, QString>()>;
    ReferenceTools(TrendView& trend, RecordFiles recordFiles, QLabel* message, QWidget* parent);

    // The two buttons, added to bar.
    void addButtons(QBoxLayout* bar);
    // Reads path as a reference file; false with the message saying why.
    bool addReference(const QString& path);
    // Opens the comparison of the record files against the reference; nullptr when it cannot.
    ComparisonView* openComparison();
    const std::optional<analysis::ReferenceFile>& reference() const { return m_reference; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QString concentrationUnitText(const analysis::ConcentrationUnitRead& unit);
    void sayTexts();
    void say(const QString& text, bool problem);

    TrendView& m_trend;
    RecordFiles m_recordFiles;
    QLabel* m_message;
    QWidget* m_parent;
    QPushButton* m_add = nullptr;
    QPushButton* m_compare = nullptr;
    std::optional<analysis::ReferenceFile> m_reference;
    analysis::Quantity m_quantity = analysis::Quantity::Pm25;
    ComparisonView* m_view = nullptr;
};

} // namespace recordwindow
