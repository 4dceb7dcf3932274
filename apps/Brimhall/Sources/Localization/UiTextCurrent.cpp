#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"

QString UiText::render() const {
    return render(LanguageManager::shared().language());
}
