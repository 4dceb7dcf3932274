#include "Views/Inspector/ComputerInspector.h"

#include "Localization/GeneratedText.h"
#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Theme/StatusLight.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/StatusLights.h"
#include "Views/Inspector/InspectorHeader.h"
#include "Views/Inspector/InspectorSection.h"

#include <QVBoxLayout>

#include <optional>

namespace {

// The leading run of Unicode numeric characters as a signed 64-bit number; none when empty, not ASCII or too large.
std::optional<qint64> leadingNumber(const QString& text) {
    qsizetype end = 0;
    while (end < text.size()) {
        // Numerals outside the basic plane come as surrogate pairs.
        const char32_t c = text.at(end).isHighSurrogate() && end + 1 < text.size()
                               ? QChar::surrogateToUcs4(text.at(end), text.at(end + 1))
                               : char32_t(text.at(end).unicode());
        if (!QChar::isNumber(c))
            break;
        end += c > 0xFFFF ? 2 : 1;
    }
    if (end == 0)
        return std::nullopt;
    const QString run = text.left(end);
    for (const QChar ch : run)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 value = run.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

QString ComputerInspector::localizedFabricDetail(const QString& detail, const LanguageManager& lang) {
    if (detail == QStringLiteral("未检测到 FC 或 iSCSI 存储链路"))
        return lang.t(QStringLiteral("fabric.none"));
    if (detail == QStringLiteral("光纤通道在线"))
        return lang.t(QStringLiteral("fabric.fcOnline"));
    if (detail == QStringLiteral("检测到光纤通道硬件，但链路未就绪"))
        return lang.t(QStringLiteral("fabric.fcHardware"));
    if (detail == QStringLiteral("光纤通道探测超时"))
        return lang.t(QStringLiteral("fabric.fcTimeout"));
    const QString iscsi = QStringLiteral("iSCSI 已连接（");
    if (detail.startsWith(iscsi)) {
        if (const auto count = leadingNumber(detail.mid(iscsi.size())))
            return L10nFormat::format(lang.t(QStringLiteral("fabric.iscsi")), *count);
    }
    return GeneratedText::localized(detail, lang.language());
}

QString ComputerInspector::displayedXsanVersion(const QString& stored, const LanguageManager& lang) {
    if (stored == QStringLiteral("已安装") || stored == QLatin1String("Installed"))
        return lang.t(QStringLiteral("software.installed"));
    if (stored == QStringLiteral("未安装") || stored == QLatin1String("Not installed"))
        return lang.t(QStringLiteral("software.notInstalled"));
    return GeneratedText::localized(stored, lang.language());
}

QString ComputerInspector::displayedOSVersion(const QString& stored, const LanguageManager& lang) {
    if (lang.language() != AppLanguage::english)
        return GeneratedText::localized(stored, lang.language());
    QString text = GeneratedText::localized(stored, lang.language());
    return text.replace(QStringLiteral("版本 "), QStringLiteral("Version "));
}

ComputerInspector::ComputerInspector(LanguageManager* lang, const XsanComputer& computer, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("computerInspector"));
    auto t = [lang](const char* key) { return lang->t(QString::fromUtf8(key)); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new InspectorHeader(new StatusLight(StatusLights::of(computer.status), 9), computer.name, 2, this));

    QString statusText = t("insp.offline");
    if (computer.status == ComputerStatus::online)
        statusText = t("insp.online");
    else if (computer.status == ComputerStatus::warning)
        statusText = t("insp.warning");
    auto* role = new InspectorSection(t("insp.section.role"), this);
    role->addRow(t("insp.role"), localizedTitle(computer.role));
    role->addRow(t("inspector.status"), statusText);
    role->addRow(t("insp.authenticated"), computer.authenticated ? t("insp.yes") : t("insp.no"));
    column->addWidget(role);

    QString link;
    if (computer.storageFabricDetail)
        link = localizedFabricDetail(*computer.storageFabricDetail, *lang);
    else
        link = computer.fibreChannelOK ? t("insp.linkOK") : t("insp.linkDegraded");
    auto* network = new InspectorSection(t("insp.section.network"), this);
    network->addRow(t("insp.publicIP"), computer.address);
    network->addRow(t("insp.metaIP"), computer.metadataAddress);
    network->addRow(t("insp.storageLink"), link);
    column->addWidget(network);

    auto* software = new InspectorSection(t("insp.section.software"), this);
    software->addRow(QStringLiteral("macOS"), displayedOSVersion(computer.osVersion, *lang));
    software->addRow(QStringLiteral("Xsan"), displayedXsanVersion(computer.xsanVersion, *lang));
    column->addWidget(software);

    if (computer.note) {
        auto* noteSection = new InspectorSection(t("insp.section.note"), this);
        noteSection->setObjectName(QStringLiteral("computerInspectorNoteSection"));
        auto* note = new ThemedLabel(
            GeneratedText::localized(*computer.note), TextStyles::font(TextStyles::Style::callout),
            [] { return XsanTheme::statusWarning(); }, noteSection);
        note->setObjectName(QStringLiteral("computerInspectorNote"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        noteSection->addWidget(note);
        column->addWidget(noteSection);
    }
}
