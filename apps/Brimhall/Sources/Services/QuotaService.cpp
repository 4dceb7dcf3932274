#include "Services/QuotaService.h"
#include "Services/LiveHostServices.h"

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "Runner/PrivilegedRunner.h"
#include "Runner/TextRules.h"
#include "Runner/ToolFailure.h"
#include "Services/XsanCLI.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <QVariant>

#include <cmath>
#include <initializer_list>

namespace QuotaService {

namespace {

// The platform's text of a JSON number: whole numbers without a fraction, others in their shortest form.
QString numberText(const QJsonValue& value) {
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::ULongLong)
        return variant.toString();
    const double number = value.toDouble();
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// The first of the keys present with a text or a number (true and false as 1 and 0); other values are passed over.
std::optional<QString> firstText(const QJsonObject& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString())
            return value.toString();
        if (value.isBool())
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        if (value.isDouble())
            return numberText(value);
    }
    return std::nullopt;
}

// Entries of an array whose elements are all objects; none when any element is something else.
std::optional<QList<QuotaEntry>> entriesOfObjectArray(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array)
        if (!element.isObject())
            return std::nullopt;
    QList<QuotaEntry> entries;
    for (const QJsonValue& element : array)
        if (std::optional<QuotaEntry> entry = entryFromJSONObject(element.toObject()))
            entries << *entry;
    return entries;
}

void throwIfFailed(const PrivilegedRunner::Result& result) {
    if (result.exitCode != 0 || result.timedOut)
        throw QuotaServiceError::failed(sanitize(preferMessage(result.stdoutText, result.stderrText)));
    if (result.outputUndecodable)
        throw QuotaServiceError::failed(UiText("error.outputUndecodable", QStringLiteral("snquota")));
}

QCoro::Task<QList<QuotaEntry>> runListJSON(QString exe, QString volume, QPointer<AuthSession> auth) {
    const PrivilegedRunner::Result result =
        co_await PrivilegedRunner::run(exe, listJSONArguments(volume), auth.data(), true, kTimeout);
    throwIfFailed(result);
    co_return parseListJSON(result.stdoutText);
}

// Refuses, before anything runs as root, in the fixed order: an empty volume, an empty name, a volume or name the
// tool would read as an option.
void checkNames(const QString& volume, const QString* name) {
    if (volume.isEmpty())
        throw QuotaServiceError::volumeRequired();
    if (name && name->isEmpty())
        throw QuotaServiceError::emptyName();
    if (volume.startsWith(QLatin1Char('-')) || (name && name->startsWith(QLatin1Char('-'))))
        throw QuotaServiceError::optionLike();
}

QString toolPath() {
    const std::optional<QString> exe = XsanCLI::snquotaPath();
    if (!exe)
        throw QuotaServiceError::snquotaMissing();
    return *exe;
}

} // namespace

QString kindFlag(QuotaEntityKind kind) {
    switch (kind) {
    case QuotaEntityKind::user:
        return QStringLiteral("-u");
    case QuotaEntityKind::group:
        return QStringLiteral("-g");
    case QuotaEntityKind::directory:
        return QStringLiteral("-d");
    }
    return QStringLiteral("-u");
}

QStringList listJSONArguments(const QString& volume) {
    return {QStringLiteral("-F"), volume, QStringLiteral("-L"), QStringLiteral("-o"), QStringLiteral("json")};
}

QStringList listTextArguments(const QString& volume) {
    return {QStringLiteral("-F"), volume, QStringLiteral("-L")};
}

QStringList setArguments(const QString& volume, QuotaEntityKind kind, const QString& name, const QString& soft,
                         const QString& hard, const QString& grace) {
    return {QStringLiteral("-F"),
            volume,
            QStringLiteral("-S"),
            kindFlag(kind),
            name,
            QStringLiteral("-s"),
            normalizeSize(soft),
            QStringLiteral("-h"),
            normalizeSize(hard),
            QStringLiteral("-t"),
            normalizeGrace(grace)};
}

QStringList clearArguments(const QString& volume, QuotaEntityKind kind, const QString& name) {
    return {QStringLiteral("-F"), volume, QStringLiteral("-S"), QStringLiteral("-z"), kindFlag(kind), name};
}

QList<QuotaEntry> parseListJSON(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    if (document.isArray())
        return entriesOfObjectArray(QJsonValue(document.array())).value_or(QList<QuotaEntry>());
    if (!document.isObject())
        return {};

    const QJsonObject object = document.object();
    const QJsonValue returnCode = object.value(QLatin1String("returnCode"));
    if (returnCode.isDouble()) {
        const double code = returnCode.toDouble();
        if (std::trunc(code) == code && code != 0) {
            const QJsonValue errorText = object.value(QLatin1String("errorText"));
            throw QuotaServiceError::failed(errorText.isString() ? sanitize(errorText.toString())
                                                                 : UiText("quotas.error.failed"));
        }
    }
    for (const char* key : {"quotas", "entities", "items", "QuotaList"})
        if (std::optional<QList<QuotaEntry>> entries = entriesOfObjectArray(object.value(QLatin1String(key))))
            return *entries;
    return {};
}

std::optional<QuotaEntry> entryFromJSONObject(const QJsonObject& object) {
    const std::optional<QuotaEntityKind> kind =
        quotaEntityKindFromListType(firstText(object, {"Type", "type", "entityType"}).value_or(QString()));
    if (!kind)
        return std::nullopt;
    const QString name = firstText(object, {"Name", "name", "entity"}).value_or(QString());
    if (name.isEmpty())
        return std::nullopt;
    QuotaEntry entry;
    entry.id = QUuid::createUuid();
    entry.kind = *kind;
    entry.name = name;
    entry.hardLimit = firstText(object, {"HardLimit", "hardLimit", "hard"}).value_or(QStringLiteral("0"));
    entry.softLimit = firstText(object, {"SoftLimit", "softLimit", "soft"}).value_or(QStringLiteral("0"));
    entry.gracePeriod =
        firstText(object, {"GracePer", "GracePeriod", "grace", "gracePeriod"}).value_or(QStringLiteral("0m"));
    entry.currentSize = firstText(object, {"CurSize", "currentSize", "usage", "current"}).value_or(QStringLiteral("0"));
    entry.status = quotaLimitStatusFromRaw(firstText(object, {"Status", "status"}).value_or(QString()));
    entry.isFileCount = false;
    return entry;
}

QList<QuotaEntry> parseListText(const QString& text) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression rule(QStringLiteral("^[- \t]+$"));
    const auto columnsOf = [](const QString& line) { return line.split(whiteSpace, Qt::SkipEmptyParts); };
    const auto isRow = [&columnsOf](const QString& line) {
        const QStringList columns = columnsOf(line);
        return columns.size() >= 7 && quotaEntityKindFromListType(columns[5]).has_value();
    };
    // The header, a rule under it and the rows; the tool's messages are the listing's failure, never a quota.
    const TextRules::ShapedLines read = TextRules::readByShape(text, [&isRow](const QString& line) {
        return line.startsWith(QLatin1String("HardLimit")) || rule.match(line).hasMatch() || isRow(line);
    });
    if (!read.diagnostics.isEmpty())
        throw QuotaServiceError::failed(sanitize(read.diagnostics.join(QLatin1Char('\n'))));
    QList<QuotaEntry> entries;
    for (const QString& line : read.lines) {
        if (!isRow(line))
            continue;
        const QStringList columns = columnsOf(line);
        QuotaEntry entry;
        entry.id = QUuid::createUuid();
        entry.kind = *quotaEntityKindFromListType(columns[5]);
        entry.name = columns.mid(6).join(QLatin1Char(' '));
        entry.hardLimit = columns[0];
        entry.softLimit = columns[1];
        entry.gracePeriod = columns[2];
        entry.currentSize = columns[3];
        entry.status = quotaLimitStatusFromRaw(columns[4]);
        entry.isFileCount = false;
        entries << entry;
    }
    return entries;
}

UiText sanitize(const QString& message) {
    // The tool names itself at the start of its lines. The mount-point complaint is known by its whole line, never by
    // its words inside another one (a user, group or folder name the tool repeats).
    static const QRegularExpression toolName(QStringLiteral("^snquota:[ \t]*"));
    static const QRegularExpression noMount(
        QStringLiteral("^(?:error:[ \t]*)?(?:snquota:[ \t]*)?unable to determine mount point for \\S.*$"));
    QStringList lines;
    for (const QString& raw : TextRules::splitLines(message)) {
        const QString line = TextRules::trimBlanks(raw);
        if (noMount.match(line).hasMatch())
            return UiText("quotas.error.noMount");
        if (const QString said = TextRules::trimBlanks(QString(line).remove(toolName)); !said.isEmpty())
            lines << said;
    }
    if (lines.isEmpty())
        return UiText("quotas.error.failed");
    // The reason is read from the lines as the tool printed them, its name first; the details drop the name.
    const UiText reason = ToolFailure::reasonIn(message).value_or(UiText("quotas.error.failed"));
    return UiText::list({reason, UiText::toolOutput(lines.join(QLatin1Char('\n')))}, UiText::Join::lines);
}

QString preferMessage(const QString& stdoutText, const QString& stderrText) {
    const QString error = stderrText.trimmed();
    return error.isEmpty() ? stdoutText.trimmed() : error;
}

bool isLimitText(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9]+(\\.[0-9]+)?[KMGTPkmgtp]?$"));
    return form.match(text).hasMatch();
}

bool isGraceText(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9]+[smhdwSMHDW]?$"));
    return form.match(text).hasMatch();
}

QString normalizeSize(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("0") : trimmed;
}

QString normalizeGrace(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("0m");
    // A bare number (digits of any script included) counts in hours.
    for (const char32_t c : trimmed.toUcs4())
        if (!QChar::isNumber(c))
            return trimmed;
    return trimmed + QLatin1Char('h');
}

} // namespace QuotaService

// ---- The live quota service ------------------------------------------------------------------------------------

using namespace QuotaService;

// The session is held weakly: it may end while a run is on the way, and each run asks for it again.
QCoro::Task<QList<QuotaEntry>> LiveVolumeQuotaService::list(QString volume) {
    const QPointer<AuthSession> auth = m_auth;
    const QString trimmedVolume = volume.trimmed();
    checkNames(trimmedVolume, nullptr);
    const QString exe = toolPath();

    QList<QuotaEntry> entries;
    try {
        entries = co_await runListJSON(exe, trimmedVolume, auth);
    } catch (const PrivilegedRunner::RunnerError&) {
        // The JSON form is only the first of two: the text listing below runs whatever this one came to, and its
        // own failure or time-out is the one reported, so this one cannot be lost unseen.
    } catch (const QuotaServiceError&) {
        // As above: an older snquota without the JSON form refuses it, and the text listing decides.
    }
    if (!entries.isEmpty())
        co_return entries;

    const PrivilegedRunner::Result result =
        co_await PrivilegedRunner::run(exe, listTextArguments(trimmedVolume), auth.data(), true, kTimeout);
    throwIfFailed(result);
    co_return parseListText(result.stdoutText);
}

QCoro::Task<void> LiveVolumeQuotaService::set(QString volume, QuotaEntityKind kind, QString name, QString soft,
                                              QString hard, QString grace) {
    const QPointer<AuthSession> auth = m_auth;
    const QString trimmedVolume = volume.trimmed();
    const QString trimmedName = name.trimmed();
    checkNames(trimmedVolume, &trimmedName);
    if (!isLimitText(normalizeSize(soft)) || !isLimitText(normalizeSize(hard)))
        throw QuotaServiceError::invalidLimit();
    if (!isGraceText(normalizeGrace(grace)))
        throw QuotaServiceError::invalidGrace();
    const QString exe = toolPath();
    const PrivilegedRunner::Result result = co_await PrivilegedRunner::run(
        exe, setArguments(trimmedVolume, kind, trimmedName, soft, hard, grace), auth.data(), true, kTimeout);
    throwIfFailed(result);
}

QCoro::Task<void> LiveVolumeQuotaService::clear(QString volume, QuotaEntityKind kind, QString name) {
    const QPointer<AuthSession> auth = m_auth;
    const QString trimmedVolume = volume.trimmed();
    const QString trimmedName = name.trimmed();
    checkNames(trimmedVolume, &trimmedName);
    const QString exe = toolPath();
    const PrivilegedRunner::Result result = co_await PrivilegedRunner::run(
        exe, clearArguments(trimmedVolume, kind, trimmedName), auth.data(), true, kTimeout);
    throwIfFailed(result);
}
