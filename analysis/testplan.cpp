/*
 * Turns a plan's JSON into a TestPlan, or into one problem with a line, a field and a reason. The
 * built-in text and plan files both go through ParsePlan, which checks the syntax, hands the root
 * object to PlanReader and then adds the source and the hash. PlanReader stops at the first
 * problem and writes values into the plan as it goes, so ParsePlan returns the problem instead of
 * a half-filled plan. A field left out keeps the default that TestPlan gives it.
 */
#include "analysis/testplan.h"

#include <cmath>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace analysis {

// BuiltInPlan takes the parsed plan with std::get, so an edit here that ParsePlan refuses makes it
// throw std::bad_variant_access.
const char* const BuiltInPlanText = R"({
  "warm_up_s": 30,
  "test_s": 90,
  "poll_interval_s": 1,
  "criteria": {
    "reply_rate_min_percent": 100,
    "crc_errors_max": 0,
    "never": ["pm25>pm10", "range"],
    "not_frozen": true
  }
}
)";

namespace {

QString Sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Reads the fields of one JSON object against the plan, remembering where each key stands in the
// text so that a problem can name its line.
class PlanReader {
public:
    // Keeps the parsed bytes as text because a QJsonObject holds no positions: the line of a
    // problem has to be looked up here.
    explicit PlanReader(const QByteArray& bytes) : m_text(QString::fromUtf8(bytes)) {}

    // Unknown keys are checked before any value is read, so a misspelt field is reported rather
    // than leaving its default in force unnoticed.
    std::optional<PlanProblem> read(const QJsonObject& root, TestPlan& plan) {
        static const QSet<QString> top{"warm_up_s", "test_s", "poll_interval_s", "criteria"};
        if (auto problem = unknownKeys(root, top, {})) {
            return problem;
        }
        // A warm-up of 0 is allowed; the two times read next have to reach their own lower limits,
        // 1 and 0.01.
        if (auto problem = seconds(root, "warm_up_s", 0, plan.warmUpSeconds, true)) {
            return problem;
        }
        if (auto problem = seconds(root, "test_s", 1, plan.testSeconds, false)) {
            return problem;
        }
        if (auto problem = seconds(root, "poll_interval_s", 0.01, plan.pollIntervalSeconds, false)) {
            return problem;
        }
        // Compared once both are read, with defaults standing in: an interval of 100 without
        // test_s is refused against 90. The interval defaults to 1 and test_s is at least 1, so
        // this fails only when poll_interval_s is in the text and its line can be found.
        if (plan.pollIntervalSeconds > plan.testSeconds) {
            return problemAt("poll_interval_s", "poll_interval_s", QStringLiteral("is longer than test_s"));
        }
        if (!root.contains(QLatin1String("criteria"))) {
            return std::nullopt;
        }
        if (!root.value(QLatin1String("criteria")).isObject()) {
            return problemAt("criteria", "criteria", QStringLiteral("must be an object of criteria"));
        }
        return criteria(root.value(QLatin1String("criteria")).toObject(), plan);
    }

private:
    // Fills the criteria that are present and returns the first problem, with field names carrying
    // the full path such as criteria.never.
    std::optional<PlanProblem> criteria(const QJsonObject& object, TestPlan& plan) {
        static const QSet<QString> keys{"reply_rate_min_percent", "crc_errors_max", "never", "not_frozen",
                                        "reference"};
        if (auto problem = unknownKeys(object, keys, QStringLiteral("criteria."))) {
            return problem;
        }
        if (object.contains(QLatin1String("reply_rate_min_percent"))) {
            const QJsonValue value = object.value(QLatin1String("reply_rate_min_percent"));
            if (!value.isDouble() || value.toDouble() < 0 || value.toDouble() > 100) {
                return problemAt("reply_rate_min_percent", "criteria.reply_rate_min_percent",
                                 QStringLiteral("must be a percentage from 0 to 100"));
            }
            plan.minReplyRatePercent = value.toDouble();
        }
        if (object.contains(QLatin1String("crc_errors_max"))) {
            const QJsonValue value = object.value(QLatin1String("crc_errors_max"));
            const double count = value.toDouble(-1);
            // The upper limit keeps the cast to int in range, and the comparison with floor
            // refuses a fraction such as 0.5.
            if (!value.isDouble() || count < 0 || count != std::floor(count) || count > 1e9) {
                return problemAt("crc_errors_max", "criteria.crc_errors_max",
                                 QStringLiteral("must be a whole count of 0 or more"));
            }
            plan.maxCrcErrors = static_cast<int>(count);
        }
        if (object.contains(QLatin1String("never"))) {
            if (auto problem = never(object.value(QLatin1String("never")), plan)) {
                return problem;
            }
        }
        if (object.contains(QLatin1String("not_frozen"))) {
            if (!object.value(QLatin1String("not_frozen")).isBool()) {
                return problemAt("not_frozen", "criteria.not_frozen",
                                 QStringLiteral("must be true or false"));
            }
            plan.notFrozen = object.value(QLatin1String("not_frozen")).toBool();
        }
        if (object.contains(QLatin1String("reference"))) {
            return reference(object.value(QLatin1String("reference")), plan);
        }
        return std::nullopt;
    }

    std::optional<PlanProblem> never(const QJsonValue& value, TestPlan& plan) {
        const QString why = QStringLiteral("must be a list of the checks \"pm25>pm10\" and \"range\"");
        if (!value.isArray()) {
            return problemAt("never", "criteria.never", why);
        }
        // A given list replaces the defaults instead of adding to them: [] turns both checks off,
        // and ["range"] leaves only that one on.
        plan.pm25AbovePm10Never = false;
        plan.rangeNever = false;
        for (const QJsonValue& check : value.toArray()) {
            // An entry that is not a string gives an empty string here, matches neither name and
            // so ends in the problem below.
            if (check.toString() == QLatin1String("pm25>pm10")) {
                plan.pm25AbovePm10Never = true;
            } else if (check.toString() == QLatin1String("range")) {
                plan.rangeNever = true;
            } else {
                return problemAt("never", "criteria.never", why);
            }
        }
        return std::nullopt;
    }

    std::optional<PlanProblem> reference(const QJsonValue& value, TestPlan& plan) {
        if (!value.isObject()) {
            return problemAt("reference", "criteria.reference",
                             QStringLiteral("must be an object with absolute_ugm3 and relative_percent"));
        }
        const QJsonObject object = value.toObject();
        if (auto problem = unknownKeys(object, {"absolute_ugm3", "relative_percent"},
                                       QStringLiteral("criteria.reference."))) {
            return problem;
        }
        // Starts from the defaults of 10 and 10, so {"relative_percent": 5} keeps an absolute part
        // of 10, and an empty object still asks for the reference criterion.
        ReferenceCriterion criterion;
        for (const auto& [key, target] : {std::pair{"absolute_ugm3", &criterion.absoluteUgm3},
                                          std::pair{"relative_percent", &criterion.relativePercent}}) {
            if (!object.contains(QLatin1String(key))) {
                continue;
            }
            const QJsonValue number = object.value(QLatin1String(key));
            if (!number.isDouble() || number.toDouble() < 0) {
                return problemAt(key, QStringLiteral("criteria.reference.") + QLatin1String(key),
                                 QStringLiteral("must be a number of 0 or more"));
            }
            *target = number.toDouble();
        }
        // Stored only after both numbers are accepted. Without this the plan's reference stays
        // nullopt, and JudgeTest adds no reference criteria.
        plan.reference = criterion;
        return std::nullopt;
    }

    // Reads one time in seconds and leaves target alone when the key is absent or its value is
    // refused. The lower limit is 0 when zeroAllowed is true, and low is then not used.
    std::optional<PlanProblem> seconds(const QJsonObject& object, const char* key, double low, double& target,
                                       bool zeroAllowed) {
        if (!object.contains(QLatin1String(key))) {
            return std::nullopt;
        }
        const QJsonValue value = object.value(QLatin1String(key));
        constexpr double Longest = 86400;
        const double number = value.toDouble(-1);
        if (!value.isDouble() || number > Longest || (zeroAllowed ? number < 0 : number < low)) {
            return problemAt(key, QLatin1String(key),
                             QStringLiteral("must be a number of seconds from %1 to %2")
                                 .arg(zeroAllowed ? 0 : low)
                                 .arg(Longest));
        }
        target = number;
        return std::nullopt;
    }

    std::optional<PlanProblem> unknownKeys(const QJsonObject& object, const QSet<QString>& known,
                                           const QString& prefix) {
        // The keys come sorted, so of several unknown fields the first by name is reported, not
        // the first in the file.
        for (const QString& key : object.keys()) {
            if (!known.contains(key)) {
                // A QSet has no fixed order; sorting keeps the message the same from run to run.
                QStringList names(known.begin(), known.end());
                names.sort();
                return problemAt(
                    key, prefix + key,
                    QStringLiteral("is no field of a plan here (the fields: %1)").arg(names.join(u", ")));
            }
        }
        return std::nullopt;
    }

    // The line where the key first stands after the keys already read.
    PlanProblem problemAt(const QString& key, const QString& field, const QString& why) {
        const qsizetype at = m_text.indexOf(u'"' + key + u'"');
        const int line = at < 0 ? 0 : static_cast<int>(m_text.left(at).count(u'\n')) + 1;
        return PlanProblem{line, field, why};
    }

    QString m_text;
};

} // namespace

// Gives for example "plan.json:4: test_s must be ...". Field and reason are read as one sentence,
// so a reason that comes with a field starts with a verb; without a field the reason stands alone.
QString PlanProblem::text(const QString& file) const {
    QString where = file;
    if (line > 0) {
        where += QStringLiteral(":%1").arg(line);
    }
    return field.isEmpty() ? QStringLiteral("%1: %2").arg(where, why)
                           : QStringLiteral("%1: %2 %3").arg(where, field, why);
}

TestPlan BuiltInPlan() {
    TestPlan plan = std::get<TestPlan>(ParsePlan(QByteArray(BuiltInPlanText), QString()));
    return plan;
}

std::variant<TestPlan, PlanProblem> ParsePlan(const QByteArray& bytes, const QString& source) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        // The parser's offset counts bytes, so newlines are counted in the raw bytes; in decoded
        // text, characters of several bytes would shift the position.
        const int line = static_cast<int>(bytes.left(error.offset).count('\n')) + 1;
        return PlanProblem{line, {}, QStringLiteral("not JSON: %1").arg(error.errorString())};
    }
    if (!document.isObject()) {
        return PlanProblem{1, {}, QStringLiteral("a plan is one JSON object {...}")};
    }
    TestPlan plan;
    if (std::optional<PlanProblem> problem = PlanReader(bytes).read(document.object(), plan)) {
        return *problem;
    }
    plan.source = source;
    // Hashes the bytes as given and not the parsed values, so two files with equal settings but
    // different spacing get different hashes.
    plan.sha256 = Sha256(bytes);
    return plan;
}

std::variant<TestPlan, PlanProblem> ReadPlan(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return PlanProblem{0, {}, QStringLiteral("cannot read it: %1").arg(file.errorString())};
    }
    return ParsePlan(file.readAll(), path);
}

} // namespace analysis
