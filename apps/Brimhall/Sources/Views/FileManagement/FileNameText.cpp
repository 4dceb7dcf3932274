/*
 * Replaces control characters and line separators in a name one for one, so the result has as many
 * UTF-16 units as the name.
 */
#include "FileNameText.h"

namespace FileNameText {

QString visible(const QString& name) {
    QString shown;
    shown.reserve(name.size());
    for (const QChar c : name) {
        switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case u'\v':
        case u'\f':
        case 0x85:
        case 0x2028:
        case 0x2029:
            shown += QChar(0x23CE); // ⏎
            break;
        case u'\t':
            shown += QChar(0x21E5); // ⇥
            break;
        default:
            // Surrogate halves are not Other_Control, so an emoji passes through whole.
            shown += c.category() == QChar::Other_Control ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return shown;
}

} // namespace FileNameText
