/*
 * Asks for a folder through a modal dialog and turns typed text into file names. chooseDirectory
 * first settles the starting folder and records the request, then returns a queued answer if there
 * is one, and otherwise opens the dialog. The request and the queued answer live in one static
 * object shared by all callers, without locking.
 */
#include "Views/Components/FolderPicker.h"

#include "Localization/LanguageManager.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLocale>

namespace FolderPicker {
namespace {

struct Seams {
    // The outer optional tells whether an answer is queued, the inner one whether it is a path or
    // a cancel.
    std::optional<std::optional<QString>> nextAnswer;
    std::optional<ChooseRequest> lastRequest;
};

Seams& seams() {
    static Seams s;
    return s;
}

} // namespace

QString defaultDirectory() {
    return QDir::homePath() + QStringLiteral("/Desktop");
}

std::optional<QString> chooseDirectory(const QString& message, const std::optional<QString>& startingDirectory) {
    const QString start = startingDirectory && !startingDirectory->isEmpty() ? *startingDirectory : defaultDirectory();
    seams().lastRequest = ChooseRequest{message, start};
    if (seams().nextAnswer) {
        // Copied out before the reset, so one queued answer serves one call and the next call
        // opens the dialog again.
        const std::optional<QString> answer = *seams().nextAnswer;
        seams().nextAnswer.reset();
        return answer;
    }

    QFileDialog dialog(QApplication::activeWindow(), message, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Called from anywhere without an owner: the shared language.
    dialog.setLabelText(QFileDialog::Accept, LanguageManager::shared().t(QStringLiteral("wiz.chooseFolder")));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

QString dateStamp(const QDate& date) {
    return QLocale::c().toString(date, QStringLiteral("yyyyMMdd"));
}

// With ext "zip" and no date, "Report.ZIP" loses its four-character ending and becomes
// "Report.zip"; ".zip" alone leaves nothing and becomes "backup.zip".
QString composeFileName(const QString& base, bool appendDate, const QString& ext, const QDate& today) {
    QString name = base.trimmed();
    const QString dotExt = ext.startsWith(QLatin1Char('.')) ? ext : QLatin1Char('.') + ext;
    if (name.toLower().endsWith(dotExt.toLower()))
        name.chop(dotExt.size());
    if (name.isEmpty())
        name = QStringLiteral("backup");
    if (appendDate) {
        const QString stamp = dateStamp(today);
        if (!name.endsWith(QLatin1Char('_') + stamp))
            name += QLatin1Char('_') + stamp;
    }
    return name + dotExt;
}

// "..a/b:c" becomes "a_b_c". Text made only of dots comes back empty, so a caller must be ready
// for that.
QString fileNamePart(const QString& text) {
    QString part = text;
    part.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char(':'), QLatin1Char('_'));
    qsizetype dots = 0;
    while (dots < part.size() && part.at(dots) == QLatin1Char('.'))
        ++dots;
    return part.mid(dots);
}

bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

void answerNextChooseWith(std::optional<QString> answer) {
    // Replaces an answer that is still waiting; answers do not queue up.
    seams().nextAnswer = std::move(answer);
}

std::optional<ChooseRequest> lastChooseRequest() {
    return seams().lastRequest;
}

} // namespace FolderPicker
