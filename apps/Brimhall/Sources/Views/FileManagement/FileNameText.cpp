#include "FileNameText.h"

namespace FileNameText {

QString visible(const QString& name) {
    QString shown;
    shown.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            shown += QChar(char16_t(0x2400 + u));
        else if (u == 0x7f)
            shown += QChar(char16_t(0x2421));
        else if (u == 0x85 || u == 0x2028 || u == 0x2029)
            shown += QChar(char16_t(0x2424));
        else if (c.category() == QChar::Other_Control)
            shown += QChar(char16_t(0xfffd));
        else
            shown += c;
    }
    return shown;
}

} // namespace FileNameText
